// Every message that travels between the hall and the gate, as (kind, package, message): one
// typed command class, one creator and one factory entry each. Kind 12 subid 6 has a message but
// no command. Expanded with a macro X(kind, package, message): the command id is
// (qv::cmd::<kind>, qv::cmd::<package>::k<message>) of interface/command_ids.h, where the numbers
// are written alone, so a row without its constant there does not compile (and typed_commands.cc
// holds the rows to distinct ids).
#pragma once

#include "interface/command_ids.h"

// clang-format off
#define GATECLIENT_FOR_EACH_COMMAND(X) \
  X(kKindGate, gate, PulseReq) \
  X(kKindGate, gate, PulseRsp) \
  X(kKindGate, gate, TransferDataReq) \
  X(kKindGate, gate, TransferDataRsp) \
  X(kKindGate, gate, AuthInfo) \
  X(kKindGate, gate, HelloReq) \
  X(kKindGate, gate, HelloRsp) \
  X(kKindClient, client, LoginReq) \
  X(kKindClient, client, LoginRsp) \
  X(kKindClient, client, LogoutReq) \
  X(kKindClient, client, LogoutRsp) \
  X(kKindClient, client, EnterAppReq) \
  X(kKindClient, client, EnterAppRsp) \
  X(kKindClient, client, MessagePrompt) \
  X(kKindClient, client, UserInfoReq) \
  X(kKindClient, client, UserInfoRsp) \
  X(kKindClient, client, QueryFundReq) \
  X(kKindClient, client, QueryFundRsp) \
  X(kKindClient, client, PackedMessage) \
  X(kKindClient, client, GetOnlineUserReq) \
  X(kKindClient, client, GetOnlineUserRsp) \
  X(kKindClient, client, KickUserReq) \
  X(kKindClient, client, KickUserRsp) \
  X(kKindClient, client, TestRouter) \
  X(kKindMatchClient, matchclient, PlayerActionReq) \
  X(kKindMatchClient, matchclient, PlayerActionRsp) \
  X(kKindMatchClient, matchclient, JoinReq) \
  X(kKindMatchClient, matchclient, JoinRsp) \
  X(kKindMatchClient, matchclient, TableStatus) \
  X(kKindMatchClient, matchclient, GameData) \
  X(kKindMatchClient, matchclient, AddChip) \
  X(kKindMatchClient, matchclient, RankListReq) \
  X(kKindMatchClient, matchclient, MatchRankData) \
  X(kKindMatchClient, matchclient, EnterMatchReq) \
  X(kKindMatchClient, matchclient, EnterMatchRsp) \
  X(kKindMatchClient, matchclient, RoundStart) \
  X(kKindMatchClient, matchclient, UserInfoInd) \
  X(kKindMatchClient, matchclient, RoundEnd) \
  X(kKindMatchClient, matchclient, MatchStart) \
  X(kKindMatchClient, matchclient, DieoutStageEnding) \
  X(kKindMatchClient, matchclient, OneTurnEvent) \
  X(kKindMatchClient, matchclient, StageEvent) \
  X(kKindMatchClient, matchclient, MatchPrize) \
  X(kKindMatchClient, matchclient, BaseScoreEvent) \
  X(kKindMatchClient, matchclient, BackGameReq) \
  X(kKindMatchClient, matchclient, BackGameRsp) \
  X(kKindMatchClient, matchclient, FixedNumberPlanReq) \
  X(kKindMatchClient, matchclient, FixedNumberPlanRsp) \
  X(kKindMatchClient, matchclient, MayIBack2MP) \
  X(kKindMatchClient, matchclient, RoundSceneReq) \
  X(kKindMatchClient, matchclient, RoundSceneRsp) \
  X(kKindMatchClient, matchclient, PlayerRightReq) \
  X(kKindMatchClient, matchclient, PlayerRightRsp) \
  X(kKindMatchClient, matchclient, UserDetailInfo) \
  X(kKindMatchClient, matchclient, PlayerEndOneMatch) \
  X(kKindMatchClient, matchclient, FreeMatchNewMatch) \
  X(kKindHallClient, hallclient, AllGroupReq) \
  X(kKindHallClient, hallclient, AllGroupRsp) \
  X(kKindHallClient, hallclient, AllListReq) \
  X(kKindHallClient, hallclient, AllListRsp) \
  X(kKindHallClient, hallclient, AllPlanReq) \
  X(kKindHallClient, hallclient, AllPlanRsp) \
  X(kKindHallClient, hallclient, DisplayPlanUpdateReq) \
  X(kKindHallClient, hallclient, PlanAllStartPoint) \
  X(kKindHallClient, hallclient, MyMatchDataReq) \
  X(kKindHallClient, hallclient, MyMatchDataRsp) \
  X(kKindHallClient, hallclient, GetMatchDetailReq) \
  X(kKindHallClient, hallclient, GetMatchDetailRsp) \
  X(kKindHallClient, hallclient, TokenReq) \
  X(kKindHallClient, hallclient, TokenRsp) \
  X(kKindHallClient, hallclient, ClientSysInfo) \
  X(kKindUserInfo, userinfo, RegisterCheckReq) \
  X(kKindUserInfo, userinfo, RegisterCheckRsp) \
  X(kKindUserInfo, userinfo, RegisterReq) \
  X(kKindUserInfo, userinfo, RegisterRsp) \
  X(kKindUserInfo, userinfo, ModifyPasswordReq) \
  X(kKindUserInfo, userinfo, ModifyPasswordRsp) \
  X(kKindCaptcha, captcha, CaptchaReq) \
  X(kKindCaptcha, captcha, CaptchaRsp)
// clang-format on
