// Error reports from devices ("error"). They come without a signed-in user, so each field is
// bounded and only the most recent reports are kept.

#include "gameserver/request_context.h"

namespace folio::GameServer {

namespace {

constexpr int64_t KEPT_REPORTS = 10000;

void Error(RequestContext& context) {
    const RequestParams& params = context.params;
    Statement insert = context.db().Prepare(
        "INSERT INTO error_reports (at, type, message, trace, parameters) VALUES (?, ?, ?, ?, ?) "
        "RETURNING id");
    insert.Bind(1, context.now)
        .Bind(2, params.Text("type", 64))
        .Bind(3, params.Text("message", 4096))
        .Bind(4, params.OptionalText("trace", 16384).value_or(""))
        .Bind(5, params.Object("parameters", 8192).dump());
    const int64_t id = insert.Step() ? insert.Int(0) : 0;
    insert.Run();
    Statement prune = context.db().Prepare("DELETE FROM error_reports WHERE id <= ?");
    prune.Bind(1, id - KEPT_REPORTS);
    prune.Run();
    context.answer.Set(Json::object());
}

}  // namespace

void AddLogHandlers(Router& router) { router.Add("error", false, Error); }

}  // namespace folio::GameServer
