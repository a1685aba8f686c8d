#include "core/localization/hardcoded_ui_text_data.h"

// Portuguese texts of the hard-coded UI texts: "English<TAB>Portuguese" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_pt()
{
    return R"~~(# exact
# patterns
)~~";
}
