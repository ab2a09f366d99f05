// The promotion schedule ("schpromo_info"): seconds left of the running promotion and
// seconds until each coming one.

#include <algorithm>

#include "gameserver/request_context.h"

namespace folio::GameServer {

namespace {

void Info(RequestContext& context) {
    int64_t activeLeft = 0;
    std::vector<int64_t> coming;
    for (const Promotion& promotion : context.content().promotions) {
        if (promotion.start <= context.now && context.now < promotion.end) {
            activeLeft = std::max(activeLeft, promotion.end - context.now);
        } else if (promotion.start > context.now) {
            coming.push_back(promotion.start - context.now);
        }
    }
    std::sort(coming.begin(), coming.end());
    context.answer.Set(Json{{"time", activeLeft}, {"times", coming}});
}

}  // namespace

void AddPromotionHandlers(Router& router) { router.Add("schpromo_info", true, Info); }

}  // namespace folio::GameServer
