/*
 * Maps a two-letter language code to the text block with that language's translations. The code
 * selects a function pointer from a fixed table, and only the selected function is called.
 * hardcodedLanguageTable() calls this and splits the returned text into exact rows and pattern
 * templates. An unlisted code gives an empty view, which that caller takes to mean that the
 * language has no table.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// The lookup table below takes the addresses of these functions, so each name and signature here
// must match its definition exactly or the program won't link. A further language needs both a
// declaration here and a row in the table.
std::string_view hardcodedTranslationData_ar();
std::string_view hardcodedTranslationData_de();
std::string_view hardcodedTranslationData_es();
std::string_view hardcodedTranslationData_fr();
std::string_view hardcodedTranslationData_ja();
std::string_view hardcodedTranslationData_ko();
std::string_view hardcodedTranslationData_pl();
std::string_view hardcodedTranslationData_pt();
std::string_view hardcodedTranslationData_ru();

// The code is compared as it stands: "ar" finds the Arabic block, while "AR" and "ar-EG" find
// nothing. The argument is only read during the call, so the caller may pass a view of a temporary
// buffer.
std::string_view hardcodedTranslationData(std::string_view languageCode)
{
    using Source = std::string_view (*)();
    // Holds function pointers rather than the texts themselves, so the table is a compile-time
    // constant and looking up one language never touches the others.
    static constexpr std::pair<std::string_view, Source> sources[] = {
        {"ar", hardcodedTranslationData_ar}, {"de", hardcodedTranslationData_de},
        {"es", hardcodedTranslationData_es}, {"fr", hardcodedTranslationData_fr},
        {"ja", hardcodedTranslationData_ja}, {"ko", hardcodedTranslationData_ko},
        {"pl", hardcodedTranslationData_pl}, {"pt", hardcodedTranslationData_pt},
        {"ru", hardcodedTranslationData_ru},
    };
    // A linear scan is enough for so short a list, and since the codes are distinct the order of
    // the rows doesn't affect the result.
    for (const auto &[code, source] : sources) {
        if (code == languageCode)
            return source();
    }
    // An empty view is the "no such language" answer; hardcodedLanguageTable() tests for it with
    // empty() before it parses anything.
    return {};
}
