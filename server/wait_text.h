#pragma once
// The text a handle shows while it waits for the network. It goes through the interface
// text lookup the application installs; without one, the key is the text.

#include <functional>
#include <string>
#include <string_view>

namespace folio::Server {

using Translate = std::function<std::string(std::string_view key)>;

inline constexpr std::string_view WAITING_FOR_CONNECTION = "Waiting for connection";

inline std::string WaitingForConnectionText(const Translate& translate) {
    return translate ? translate(WAITING_FOR_CONNECTION) : std::string(WAITING_FOR_CONNECTION);
}

}  // namespace folio::Server
