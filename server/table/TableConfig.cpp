/*
 * Any type outside the two no-limit kinds, an unknown one included, gets limits scaled from the
 * boot: 100 gives 12800 and 102400.
 */
#include "server/table/TableConfig.h"

namespace tp::server {

TableConfig TableConfig::ForType(const std::string& type, int64_t bootAmount) {
    TableConfig c;
    c.type = type;
    c.bootAmount = bootAmount;
    const bool noLimit = type == "nolimit" || type == "variation_nolimit";
    c.chaalAmountLimit = noLimit ? 0 : bootAmount * 128;
    c.tableAmountLimit = noLimit ? 0 : bootAmount * 1024;
    c.botsEnabled = type != "private";
    return c;
}

}  // namespace tp::server
