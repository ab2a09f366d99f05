#pragma once
// Tester saves of story states on the server: "tests_saves", "tests_create_save",
// "tests_load_save" and "tests_remove_save".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/message_support.h"

namespace folio::Server {

class TestingRequest {
public:
    struct SaveInfo {
        std::optional<std::string> key;
        int32_t season = 0;
        int32_t chapter = 0;
        int32_t page = 0;
    };

    static void SavesListRequest(IRequestSender& sender, const std::string& novel,
                                 RequestBase<std::vector<SaveInfo>>::OnResponseCallback callback);
    // `paths` is the device's page record of the novel.
    static void SaveCurrentRequest(IRequestSender& sender, const std::string& novel,
                                   const std::string& key, const Json& paths,
                                   RequestBase<SaveInfo>::OnResponseCallback callback);
    // The value is the page record stored with the save (an empty object when it has none).
    static void LoadSaveRequest(IRequestSender& sender, const std::string& novel,
                                const std::string& key,
                                RequestBase<Json>::OnResponseCallback callback);
    static void RemoveSaveRequest(IRequestSender& sender, const std::string& novel,
                                  const std::string& key,
                                  RequestBase<>::OnResponseCallback callback);

    static SaveInfo ConvertSaveNode(const Json& node);
};

}  // namespace folio::Server
