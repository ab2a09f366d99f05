/*
 * Judges from the request at the head of the channel whether to wait and what to say.
 */
#include "server/wait_all_responses_handle.h"

#include <chrono>

#include "server/request_handler.h"
#include "server/server_requests.h"

namespace folio::Server {

bool WaitAllResponsesHandle::NeedToWait() {
    const RequestHandler* head = requests_.activeRequest();
    if (head == nullptr) {
        isWaiting_ = false;
        return false;
    }
    // A network wait leaves isWaiting_ alone, so it does not by itself prolong the waiting.
    if (head->waitForNetwork()) {
        return true;
    }
    const std::chrono::duration<double> busy = clock_.Now() - requests_.sendStartTime();
    if (busy.count() > WAIT_AFTER) {
        isWaiting_ = true;
        return true;
    }
    // After one request ran 0.6 s, the next still waits at 0.1 s.
    return isWaiting_;
}

std::optional<std::string> WaitAllResponsesHandle::text() const {
    const RequestHandler* head = requests_.activeRequest();
    if (head == nullptr || !head->waitForNetwork()) {
        return std::nullopt;
    }
    return head->text();
}

}  // namespace folio::Server
