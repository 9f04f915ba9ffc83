#ifndef INTERFACE_SERVICE_ROUTES_H_
#define INTERFACE_SERVICE_ROUTES_H_

// The services behind the gate, by the address a routing header gives them: the application type
// (`apptype`) and application id (`appid`) a request is sent to, and a reply names as its sender.
// The gate's own commands (HelloReq) are not addressed: their routing stays zero.

#include <cstdint>

namespace qv::route {

struct Service {
  std::uint32_t apptype;
  std::uint32_t appid;
};

// Services at a fixed address.
inline constexpr Service kLogin{7, 2};       // LoginReq; the login and logout replies
inline constexpr Service kPlanDetail{5, 2};  // GetMatchDetailReq, DisplayPlanUpdateReq
inline constexpr Service kFund{9, 2};        // QueryFundReq
inline constexpr Service kCatalogue{10, 2};  // AllGroupReq, AllListReq, AllPlanReq, MyMatchDataReq
inline constexpr Service kUserInfo{20, 2};   // registration and captchas

// Services whose application id travels with a message.
inline constexpr std::uint32_t kMatchAppType = 13;  // JoinReq: the plan's match service (details)
inline constexpr std::uint32_t kMatchServerAppType = 15;  // MayIBack2MP: the JoinRsp's mp_appid

}  // namespace qv::route

#endif  // INTERFACE_SERVICE_ROUTES_H_
