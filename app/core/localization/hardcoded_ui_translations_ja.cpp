#include "core/localization/hardcoded_ui_text_data.h"

// Japanese texts of the hard-coded UI texts: "English<TAB>Japanese" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_ja()
{
    return R"~~(# exact
# patterns
)~~";
}
