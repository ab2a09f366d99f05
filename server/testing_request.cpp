/*
 * Turns each tester save operation into one request whose parameters begin with the signed-in user
 * and the novel. The calls that yield a value pass a converter along, which looks up the record
 * named like the request and reads it once the answer is there; removal has nothing to convert and
 * reports success alone. `ConvertSaveNode` reads a single save for both the list and the create
 * call.
 */
#include "server/testing_request.h"

namespace folio::Server {

TestingRequest::SaveInfo TestingRequest::ConvertSaveNode(const Json& node) {
    // The values fill `SaveInfo` by position, so this order must follow its fields; two swapped
    // numbers would still compile.
    return {ReadString(node, "key"), ReadInt32(node, "season"), ReadInt32(node, "chapter"),
            ReadInt32(node, "page")};
}

void TestingRequest::SavesListRequest(
    IRequestSender& sender, const std::string& novel,
    RequestBase<std::vector<SaveInfo>>::OnResponseCallback callback) {
    SendConverting<std::vector<SaveInfo>>(
        sender, "tests_saves", Json{{"user", RequireUser(sender)}, {"novel", novel}},
        [](const Json& node) {
            std::vector<SaveInfo> saves;
            const Json& list = RequireRecord(node, "tests_saves");
            // A record that is not an array gives an empty list, not a failure.
            if (list.is_array()) {
                for (const Json& save : list) {
                    saves.push_back(ConvertSaveNode(save));
                }
            }
            return saves;
        },
        std::move(callback));
}

void TestingRequest::SaveCurrentRequest(IRequestSender& sender, const std::string& novel,
                                        const std::string& key, const Json& paths,
                                        RequestBase<SaveInfo>::OnResponseCallback callback) {
    // An object in `paths` travels in the query as its compact JSON text.
    SendConverting<SaveInfo>(
        sender, "tests_create_save",
        Json{{"user", RequireUser(sender)}, {"novel", novel}, {"key", key}, {"paths", paths}},
        [](const Json& node) { return ConvertSaveNode(RequireRecord(node, "tests_create_save")); },
        std::move(callback));
}

void TestingRequest::LoadSaveRequest(IRequestSender& sender, const std::string& novel,
                                     const std::string& key,
                                     RequestBase<Json>::OnResponseCallback callback) {
    SendConverting<Json>(
        sender, "tests_load_save",
        Json{{"user", RequireUser(sender)}, {"novel", novel}, {"key", key}},
        [](const Json& node) {
            const Json& record = RequireRecord(node, "tests_load_save");
            // The result is a copy, independent of the answer. An array or a null record becomes
            // an empty object, so the callback can look up members without checking the kind
            // first.
            return record.is_object() ? record : Json::object();
        },
        std::move(callback));
}

void TestingRequest::RemoveSaveRequest(IRequestSender& sender, const std::string& novel,
                                       const std::string& key,
                                       RequestBase<>::OnResponseCallback callback) {
    SendPlain(sender, "tests_remove_save",
              Json{{"user", RequireUser(sender)}, {"novel", novel}, {"key", key}},
              std::move(callback));
}

}  // namespace folio::Server
