#include "core/localization/hardcoded_ui_text_data.h"

// French texts of the hard-coded UI texts: "English<TAB>French" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_fr()
{
    return R"~~(# exact
# patterns
)~~";
}
