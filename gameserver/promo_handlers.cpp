// Promo codes and their tasks. A code is used once per user; a code of an exclusive type
// (for example a welcome gift) is refused once any code of that type was used.

#include <algorithm>

#include "core/text.h"
#include "gameserver/request_error.h"
#include "gameserver/server_time.h"
#include "gameserver/wallet.h"

namespace folio::GameServer {

namespace {

bool Activated(RequestContext& context, const std::string& code) {
    Statement query =
        context.db().Prepare("SELECT 1 FROM promo_activations WHERE uid = ? AND code = ?");
    query.Bind(1, context.User().uid).Bind(2, code);
    return query.Step();
}

bool TypeActivated(RequestContext& context, const std::string& type) {
    Statement query =
        context.db().Prepare("SELECT 1 FROM promo_activations WHERE uid = ? AND type = ?");
    query.Bind(1, context.User().uid).Bind(2, type);
    return query.Step();
}

Json PromoRecord(RequestContext& context) {
    Json tasks = Json::array();
    for (const PromoTask& task : context.content().promoTasks) {
        // Each task's code must exist in the content, because the lookup result is dereferenced
        // directly. Each task also costs one query for its activated flag.
        tasks.push_back(Json{{"name", task.name},
                             {"link", task.link},
                             {"activated", Activated(context, task.code)},
                             {"items", ItemsObject(context.content().FindPromoCode(task.code)->items)}});
    }
    return Json{{"tasks", std::move(tasks)}};
}

void Info(RequestContext& context) { context.answer.Set(PromoRecord(context)); }

void Activate(RequestContext& context) {
    const std::string typed(text::Trim(context.params.Text("code", 64)));
    if (typed.empty()) {
        Refuse("Type a promo code first");
    }
    const PromoCode* code = context.content().FindPromoCode(typed);
    // The end time itself is already too late: with an end of 1000, a request at 999 passes and
    // one at 1000 does not. Unknown and expired codes get the same answer.
    if (!code || (code->endTime && *code->endTime <= context.now)) {
        context.answer.Set(Json{{"result", "invalid"}});
        return;
    }
    // Uses the code as the content spells it, which is also what the insert stores, so the check
    // and the row agree. Coming before the type check, it answers a repeated exclusive code with
    // "is_active".
    if (Activated(context, code->code)) {
        context.answer.Set(Json{{"result", "is_active"}});
        return;
    }
    const auto& exclusive = context.content().exclusivePromoTypes;
    if (std::find(exclusive.begin(), exclusive.end(), code->type) != exclusive.end() &&
        TypeActivated(context, code->type)) {
        context.answer.Set(Json{{"result", "type_active"}});
        return;
    }
    // The type is stored with the activation because TypeActivated searches these rows, not the
    // content.
    Statement insert = context.db().Prepare(
        "INSERT INTO promo_activations (uid, code, type, at) VALUES (?, ?, ?, ?)");
    insert.Bind(1, context.User().uid).Bind(2, code->code).Bind(3, code->type).Bind(4, context.now);
    insert.Run();
    GrantItems(context, context.User().uid, code->items);
    PushUserInfo(context);
    // Built after the insert, so a task for this code already shows as activated.
    context.answer.Push("promo_info", PromoRecord(context));
    // A code without an end time reports the moment of the request as its end date.
    context.answer.Set(Json{{"result", "success"},
                            {"type", code->type},
                            {"enddate", FormatUtc(code->endTime.value_or(context.now))},
                            {"items", ItemsObject(code->items)}});
}

}  // namespace

void AddPromoHandlers(Router& router) {
    router.Add("promo_info", true, Info);
    router.Add("promo_activate", true, Activate);
}

}  // namespace folio::GameServer
