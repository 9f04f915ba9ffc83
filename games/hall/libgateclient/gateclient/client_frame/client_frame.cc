/*
 * Runs the hall's gate connection. The constructor wires the protocol layer over the frame's send
 * path and creates the job thread. Start reads client.ini, starts the job thread and the network
 * agent, and posts the first connect. Reports from the connection thread pass through PostGuard
 * into the pool, where NetworkProc sends connection events and data frames to the frame, and timer
 * rounds to the heartbeat. Incoming gate frames are checked against the current link snapshot,
 * decrypted with its key and passed to GateClientProc. Outgoing commands are encoded and encrypted
 * against a single snapshot. A close or a failed connect schedules a reconnect through
 * ReconnectSchedule, and Stop tears everything down in a fixed order.
 */
#include "gateclient/client_frame/client_frame.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "gateclient/base/lambda_function.h"
#include "gateclient/client_frame/net_result.h"
#include "gateclient/command/factories.h"
#include "gateclient/command/gate_encoders.h"
#include "gateclient/command/typed_commands.h"
#include "gateclient/config/qconfig.h"
#include "gateclient/config/qgate_address.h"
#include "gateclient/job/kjob_thread.h"
#include "gateclient/log/log_sink_list.h"
#include "gateclient/net/client_net_agent.h"
#include "interface/command_ids.h"

namespace qvc {

// The pool's default handler: network events and the timer rounds of the heartbeat.
class ClientFrame::NetworkProc final : public ICmdProcess {
 public:
  explicit NetworkProc(ClientFrame* frame) : frame_(frame) {}
  bool OnAttach(uint32_t, IJobProcessPool*) override { return true; }
  void Reset() override {}
  void OnCommand(qv::CMD_base* command, uint32_t) override { frame_->OnNetworkCommand(command); }
  // Every timer round of the pool runs the heartbeat check; the timer id is ignored.
  void OnTimer(uint64_t, uint32_t) override { frame_->CheckHeartbeat(); }

 private:
  ClientFrame* frame_;
};

// Stands between the connection thread and the pool: once closed, reports are dropped instead of
// reaching a pool that is being destroyed.
class ClientFrame::PostGuard final : public IJobProcessPool {
 public:
  explicit PostGuard(IJobProcessPool* pool) : pool_(pool) {}
  void RegisterProcess(ICmdProcess*, uint16_t) override {}
  // Under the lock, a post either reaches the live pool or, after Close, is released here.
  void PostCommand(qv::CMD_base* command) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pool_ != nullptr) {
      pool_->PostCommand(command);
    } else {
      qv::ReleaseCommand(command);
    }
  }
  void WaitAndDestroy() override {}
  // Reports failure, because the guard only forwards posts and runs nothing itself.
  bool Start(uint32_t) override { return false; }
  void Stop() override {}
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    pool_ = nullptr;
  }

 private:
  std::mutex mutex_;
  IJobProcessPool* pool_;
};

namespace {

// Runs on the job thread when a delayed lambda command comes due. Delay 0 takes the immediate path
// of Reconnect.
void ReconnectNow(ClientFrame* frame) {
  frame->Reconnect(0);
}

}  // namespace

ClientFrame::ClientFrame(ClientFrameOptions options)
    : options_(std::move(options)),
      send_path_(*this),
      requests_(session_, send_path_, publisher_),
      dispatch_(session_, send_path_, publisher_),
      proc_(this),
      network_proc_(std::make_unique<NetworkProc>(this)),
      pool_(new KJobThread(*options_.job_clock, options_.job_waiter)),
      // Halls differ in their start time and, with address-space randomisation, in where they
      // keep their frame: enough for halls that lost one gate not to dial it again in step.
      reconnects_(static_cast<uint32_t>(options_.clock->WallMilliseconds()) ^
                  options_.job_clock->TickCount() ^
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 4)) {
  // Starts the gate-silence clock at construction rather than at zero.
  last_gate_frame_ = options_.clock->WallSeconds();
  dispatch_.RegisterDefaultFactories();
  // The guard is made after the pool and points at it until Stop closes it.
  post_guard_ = std::make_unique<PostGuard>(pool_);
}

ClientFrame::~ClientFrame() {
  Stop();
  // A Stop that ran has already set pool_ to null. If none ran, the pool is torn down here.
  if (pool_ != nullptr)
    pool_->WaitAndDestroy();  // never started
}

bool ClientFrame::Start() {
  QConfig config(options_.client_ini.empty() ? kClientIniPath : options_.client_ini);
  config.Load();
  // Any nonzero value turns heartbeats on.
  send_heartbeat_ = config.send_heartbeat.value != 0;
  timedisconn_ = config.timedisconn.value;

  proc_.RegisterHandlers();
  pool_->RegisterProcess(network_proc_.get(), 0);
  // A failure here or below leaves started_ false, so a later Stop returns at once.
  if (!pool_->Start(0))
    return false;
  IJobAgent* agent = options_.make_agent ? options_.make_agent() : CreateJobAgent();
  if (agent == nullptr)
    return false;
  // An agent that fails Init is released and never stored.
  if (!agent->Init(post_guard_.get(), 0, 0, 0, 0, nullptr)) {
    agent->Release();
    return false;
  }
  // The agent is stored before the first connect, which loads it when it runs.
  agent_.store(agent);
  started_.store(true);
  Reconnect(kFirstConnectDelayMs);
  return true;
}

void ClientFrame::Stop() {
  // The exchange lets only the first Stop after a successful Start go on.
  if (!started_.exchange(false))
    return;
  stopping_.store(true);
  // This also stops OnClosed and OnConnectResult from scheduling new attempts.
  no_reconnect_.store(true);
  // The connection thread may still report: from now on its reports are dropped.
  post_guard_->Close();
  // Queued deferred reconnects run as they are released; they see `stopping_` and do nothing.
  pool_->Stop();
  pool_->WaitAndDestroy();
  // With pool_ null, the destructor skips the pool, and Reconnect returns on stopping_ before it
  // would use it.
  pool_ = nullptr;
  // Waits for senders on other threads to leave the agent; then closes every connection
  // silently and joins the connection thread.
  IJobAgent* agent;
  {
    // The exclusive lock waits until every shared holder has left Reconnect, KickGate or SendData.
    std::unique_lock<std::shared_mutex> lock(agent_mutex_);
    agent = agent_.exchange(nullptr);
  }
  if (agent != nullptr)
    agent->Release();
  connected_.store(false);
  connecting_.store(false);
  // After this, the link snapshot carries connid 0 and no key.
  link_.Closed();
}

void ClientFrame::Reconnect(uint32_t delay_ms) {
  // This is checked before pool_ is used, because Stop sets pool_ to null.
  if (stopping_.load())
    return;
  if (delay_ms != 0) {
    // A nonzero delay defers the whole call to the job thread. It re-enters with delay 0 and every
    // check runs again.
    pool_->PostCommand(new qv::CMD_LambdaFunction<ClientFrame*>(&ReconnectNow, delay_ms, this));
    return;
  }
  std::shared_lock<std::shared_mutex> lock(agent_mutex_);
  IJobAgent* agent = agent_.load();
  // A second login or a Stop ends reconnecting here.
  if (no_reconnect_.load() || agent == nullptr)
    return;
  // OnAttempt counts the attempt first, so quiet() reflects it when deciding whether this one is
  // logged.
  reconnects_.OnAttempt();
  // While the gate is down the attempts are counted, not logged one by one.
  const bool log = !reconnects_.quiet();
  qv::CMDNetwork_ConnectTo connect;
  ChooseGateAddress(&connect.host, &connect.port, log);
  connecting_.store(true);
  agent->HandleCommand(&connect);
  // The current id is whatever connid the agent's HandleCommand left in the command's routing.
  connid_.store(connect.routing.connid);
  if (log) {
    GC_LOG(kLogEvent) << "重联gate ing,address=" << connect.host << ",port=" << connect.port
                      << ",connid=" << connect.routing.connid;
  }
}

void ClientFrame::ChooseGateAddress(std::string* host, uint32_t* port, bool log) const {
  // Seeding with the wall second makes calls within the same second pick the same entry from the
  // same list.
  std::srand(static_cast<unsigned>(options_.clock->WallSeconds()));
  QGateAddress addresses(options_.addr_ini.empty() ? kAddrIniPath : options_.addr_ini);
  // On a load failure, host and port stay as the caller passed them.
  if (!addresses.Load()) {
    if (log)
      GC_LOG(kLogFailure) << "gate-address file could not be loaded: " << addresses.file_name();
    return;
  }
  std::vector<std::string> entries;
  // Blank entries are skipped. For example, "a:1", "" and "b:2" give two choices.
  for (const std::string& entry : addresses.addr.entries) {
    if (!entry.empty())
      entries.push_back(entry);
  }
  std::string chosen;
  if (entries.empty()) {
    if (log)
      GC_LOG(kLogFailure) << "gate-address file holds no address: " << addresses.file_name();
    *host = kDefaultGateHost;
    *port = kDefaultGatePort;
    return;
  }
  // For example, with three entries and rand() returning 7, 7 % 3 picks index 1.
  chosen = entries[static_cast<size_t>(std::rand()) % entries.size()];
  if (log)
    GC_LOG(kLogEvent) << "连接地址=" << chosen;
  const size_t colon = chosen.find(':');
  if (colon == std::string::npos) {
    *host = chosen;
    return;
  }
  *host = chosen.substr(0, colon);
  *port = static_cast<uint32_t>(std::strtoul(chosen.c_str() + colon + 1, nullptr, 10));
}

void ClientFrame::KickGate() {
  // The flags are cleared before the kick, so the heartbeat skips its rounds and sends are refused
  // at once.
  connected_.store(false);
  connecting_.store(false);
  std::shared_lock<std::shared_mutex> lock(agent_mutex_);
  IJobAgent* agent = agent_.load();
  if (agent == nullptr)
    return;
  qv::CMDNetwork_KickConnection kick;
  // Kicks the id that the last connect or its result stored.
  kick.routing.connid = connid_.load();
  agent->HandleCommand(&kick);
}

bool ClientFrame::SendToGate(qv::CMD_base* command) {
  // The cheap atomic checks come before the snapshot is taken.
  if (stopping_.load() || agent_.load() == nullptr || !connected_.load())
    return false;
  // One snapshot for the whole send: the connection and its key belong together.
  const std::shared_ptr<const LinkSnapshot> link = link_.Get();
  // connid 0 means there has been no Connected since the last Closed.
  if (link->connid == 0)
    return false;
  command->routing.connid = link->connid;
  if (command->kind == qv::cmd::kKindNetwork &&
      command->subid == qv::CMDNetwork_DataMessage::kSubId) {
    // Data messages go out as they are; they are only encrypted on the way.
    return SendData(static_cast<qv::CMDNetwork_DataMessage*>(command), *link);
  }
  if (command->kind != qv::cmd::kKindGate)
    return false;
  // Application messages wait for the hello, so none leaves in clear on a keyed link.
  if (command->subid == qv::cmd::gate::kTransferDataReq && !link->hello_done)
    return false;
  const std::string trace = ">> gate 0,小类=" + std::to_string(command->subid);
  PostTraceText(trace.c_str());
  qv::CMDNetwork_DataMessage message;
  // If encoding fails, nothing is sent.
  if (!qv::EncodeGateCommand(*command, message))
    return false;
  return SendData(&message, *link);
}

bool ClientFrame::SendData(qv::CMDNetwork_DataMessage* message, const LinkSnapshot& link) {
  // The shared lock keeps Stop from releasing the agent while this call is inside it.
  std::shared_lock<std::shared_mutex> lock(agent_mutex_);
  IJobAgent* agent = agent_.load();
  if (agent == nullptr)
    return false;
  message->routing.connid = link.connid;
  // Once the hello has set a key, every payload is encrypted; before that, payloads go in clear.
  if (link.cipher != nullptr)
    message->payload = EncryptPayload(*link.cipher, message->payload);
  return agent->HandleCommand(message);
}

void ClientFrame::OnNetworkCommand(qv::CMD_base* command) {
  if (command->kind != qv::cmd::kKindNetwork)
    return;
  switch (command->subid) {
    case qv::CMDNetwork_OnConnectionCome::kSubId:
      OnConnected(command);
      break;
    case qv::CMDNetwork_OnConnectionClose::kSubId:
      OnClosed(command);
      break;
    case qv::CMDNetwork_DataMessage::kSubId:
      OnData(static_cast<qv::CMDNetwork_DataMessage*>(command));
      break;
    case qv::CMDNetwork_OnConnectToRet::kSubId:
      OnConnectResult(static_cast<qv::CMDNetwork_OnConnectToRet*>(command));
      break;
    default:
      break;
  }
}

void ClientFrame::OnData(qv::CMDNetwork_DataMessage* message) {
  const int64_t now = options_.clock->WallSeconds();
  // Any data, gate or not, counts as activity for the silence check in CheckHeartbeat.
  last_data_ = now;
  if (message->gate_kind != qv::cmd::kKindGate)
    return;
  last_gate_frame_ = now;
  const std::shared_ptr<const LinkSnapshot> link = link_.Get();
  // A frame of a connection that is already gone would be read with the wrong key.
  if (message->routing.connid != link->connid)
    return;
  // The hello reply is read in clear even on a keyed link.
  if (link->cipher != nullptr && message->gate_subid != qv::cmd::gate::kHelloRsp) {
    message->payload = DecryptPayload(*link->cipher, message->payload);
  }
  qv::CMD_base* command = qv::CreateGateCommand(message->gate_subid, message->payload);
  // A subid the factory does not know is dropped.
  if (command == nullptr)
    return;
  // The routing is copied, so handlers see the source apptype, appid and connid of the frame.
  command->routing = message->routing;
  qv::AttachReleaser(command);
  GC_LOG(kLogTraffic) << "收到Gate报文:cmd_kind=" << command->kind << ",cmdid=" << command->subid
                      << ",src_apptype=" << command->routing.apptype
                      << ",src_appid=" << command->routing.appid;
  proc_.OnGateKindMessage(command);
  qv::ReleaseCommand(command);
}

void ClientFrame::OnConnectResult(qv::CMDNetwork_OnConnectToRet* result) {
  connecting_.store(false);
  // Any nonzero success value counts as connected.
  connected_.store(result->success != 0);
  connid_.store(result->routing.connid);
  if (!reconnects_.quiet()) {
    GC_LOG(kLogEvent) << "连接gate :" << static_cast<int>(result->success)
                      << ",connid=" << result->routing.connid;
  }
  // Subscribers hear the result before a retry is scheduled.
  publisher_.Publish(result);
  if (result->success == 0 && !no_reconnect_.load())
    Reconnect(reconnects_.OnFailure(options_.job_clock->TickCount()));
}

void ClientFrame::OnConnected(qv::CMD_base* command) {
  // Both times are reset, so the silence check measures from the new connection.
  connect_time_ = last_data_ = options_.clock->WallSeconds();
  PostTraceText("连接gate ok");
  proc_.ResetForNewConnection();
  // The link is recorded before SendHello, so a send made during it finds the new connid in the
  // snapshot.
  link_.Connected(command->routing.connid);
  requests_.SendHello();
  dispatch_.OnGateConnected(command);
}

void ClientFrame::OnClosed(qv::CMD_base* command) {
  connected_.store(false);
  connecting_.store(false);
  // Clearing the id means a kick or a send that follows does not reach the old connection.
  connid_.store(0);
  // The key goes with the connection: the next one starts in clear.
  link_.Closed();
  publisher_.Publish(command);
  proc_.OnGateDisconnected(command);
  if (!no_reconnect_.load())
    Reconnect(reconnects_.OnFailure(options_.job_clock->TickCount()));
}

void ClientFrame::OnHelloDone(uint64_t connid, std::shared_ptr<const Blowfish> cipher) {
  // A hello that finishes for an older connection is ignored, so its key never reaches the current
  // link.
  if (link_.Get()->connid != connid)
    return;
  link_.HelloDone(connid, std::move(cipher));
  // The schedule is told the hello completed, given the current tick.
  reconnects_.OnHelloDone(options_.job_clock->TickCount());
}

void ClientFrame::CheckHeartbeat() {
  // Rounds are skipped while there is no connection or while a connect is under way.
  if (!connected_.load() || connecting_.load())
    return;
  const int64_t now = options_.clock->WallSeconds();
  // The first connected round only sets the baseline. For example, with the baseline at 100, a
  // round at 114 returns and one at 115 sends with diff 15.
  if (last_pulse_ == 0)
    last_pulse_ = now;
  // With heartbeats off, the silence check below never runs either.
  if (!send_heartbeat_)
    return;
  if (now - last_pulse_ < kHeartbeatSeconds)
    return;
  const int64_t diff = now - last_pulse_;
  last_pulse_ = now;
  qv::CmdPulseReq pulse;
  pulse.message.set_my_speed(static_cast<uint32_t>(now));
  pulse.message.set_speed_data(options_.clock->TickCount());
  SendToGate(&pulse);
  GC_LOG(kLogTraffic) << " heart beat req: diff=" << diff << ", time_now=" << now;
  // The silence check runs only on rounds that send a pulse. With timedisconn_ 25, last data at
  // 100 and pulses at 115 and 130, the kick comes at 130.
  if (now - last_data_ >= timedisconn_) {
    GC_LOG(kLogEvent) << "判断认为客户端掉线了:diff=" << (now - last_data_);
    KickGate();
  }
}

}  // namespace qvc
