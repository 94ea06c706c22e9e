// SPDX-License-Identifier: MIT
#include "stock_goods/Goods.h"

namespace stock_goods {

// Hands the base class this builder's own table in the body, once the kinds member has been
// constructed.
BasicObjectBuilder::BasicObjectBuilder() : ObjectBuilder("BasicObjectBuilder")
{
    infos = kinds.table;
}

} // namespace stock_goods

extern "C" ObjectBuilder* CreateObjectBuilder()
{
    return new stock_goods::BasicObjectBuilder();
}
