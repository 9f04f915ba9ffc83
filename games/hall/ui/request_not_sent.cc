/*
 * Builds the not-sent text around the request's name and shows it in a one-button message dialog.
 */
#include "games/hall/ui/request_not_sent.h"

#include "games/hall/ui/message_dialog.h"

namespace hall {

std::string RequestNotSentText(std::string_view request) {
  return "未连接到服务器，" + std::string(request) + "请求没有发出，请稍后再试。";
}

void ShowRequestNotSent(std::string_view request) {
  ShowMessageDialog(1, RequestNotSentText(request), "信息", "确定", "");
}

}  // namespace hall
