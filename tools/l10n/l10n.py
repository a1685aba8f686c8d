#!/usr/bin/env python3
"""Message catalogue tool: generates the S classes from the locale data and checks the data.

The data folder holds messages.json (every key, its arguments in order, its section and users)
and one file per locale (en.json, de.json, pt_BR.json, ...) mapping key to text.
A text is a string with {name} where an argument goes, or, for a plural message,
an object of plural forms ("zero", "one", "two", "few", "many", "other").
A key missing from a locale file falls back to the locale's base class (pt for pt_BR,
zh for zh_HK and zh_TW), and from there to English.

  l10n.py generate --data DIR --out DIR [--stamp FILE]
  l10n.py check --data DIR [--complete] [--locale TAG ...]
  l10n.py missing --data DIR --locale TAG
"""

import argparse
import json
import os
import re
import sys
from collections import OrderedDict

# Tag, class, base class, fallback chain after the locale itself.
LOCALES = [
    ("ar", "SAr", "S"), ("de", "SDe", "S"), ("en", "SEn", "S"), ("es", "SEs", "S"),
    ("fr", "SFr", "S"), ("ja", "SJa", "S"), ("ko", "SKo", "S"), ("pl", "SPl", "S"),
    ("pt", "SPt", "S"), ("pt_BR", "SPtBr", "SPt"), ("ru", "SRu", "S"), ("zh", "SZh", "S"),
    ("zh_HK", "SZhHk", "SZh"), ("zh_TW", "SZhTw", "SZh"),
]
CLASS_OF = {tag: cls for tag, cls, _ in LOCALES}
TAG_OF = {cls: tag for tag, cls, _ in LOCALES}
BASE_OF = {tag: base for tag, _, base in LOCALES}

PLURAL_FORMS = ["zero", "one", "two", "few", "many", "other"]
# The forms a language's plural message may give (CLDR categories, plus "zero").
LANGUAGE_FORMS = {
    "ar": {"zero", "one", "two", "few", "many", "other"},
    "pl": {"zero", "one", "few", "many", "other"},
    "ru": {"zero", "one", "few", "many", "other"},
}
DEFAULT_FORMS = {"zero", "one", "other"}
# Chinese inserts the count without a plural choice, as one plain text.
NO_PLURAL_LANGUAGES = {"zh"}

ARG_TYPES = {"text", "integer", "number", "value"}
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class",
    "const", "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export",
    "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "not", "operator", "or", "private", "protected", "public", "register",
    "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this",
    "throw", "true", "try", "typedef", "union", "unsigned", "using", "virtual", "void",
    "volatile", "while", "xor",
}
# Names S itself uses; a key may not take them.
RESERVED_KEYS = {"of", "activate", "localeName", "text", "format", "plural", "isSupported"}
PLACEHOLDER = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")


class DataError(Exception):
    pass


def language_of(tag):
    return tag.split("_")[0]


def chain_of(tag):
    """The locale itself, its base locales, then English."""
    chain = [tag]
    base = BASE_OF[tag]
    while base != "S":
        chain.append(TAG_OF[base])
        base = BASE_OF[TAG_OF[base]]
    if "en" not in chain:
        chain.append("en")
    return chain


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f, object_pairs_hook=OrderedDict)
    except (OSError, ValueError) as e:
        raise DataError(f"{path}: {e}")


def load_data(data_dir):
    schema = load_json(os.path.join(data_dir, "messages.json"))
    if not isinstance(schema, dict):
        raise DataError("messages.json: expected an object of keys")
    for key, entry in schema.items():
        if not re.fullmatch(r"[a-z][A-Za-z0-9]*", key) or key in CPP_KEYWORDS or key in RESERVED_KEYS:
            raise DataError(f"messages.json: {key}: not a usable key name")
        args = entry.get("args", [])
        names = set()
        for arg in args:
            if (not isinstance(arg, list) or len(arg) != 2 or arg[1] not in ARG_TYPES
                    or not re.fullmatch(r"[a-z][A-Za-z0-9]*", arg[0]) or arg[0] in names):
                raise DataError(f"messages.json: {key}: bad argument {arg!r}")
            names.add(arg[0])
        plural = entry.get("plural")
        if plural is not None and (plural not in names or dict(args)[plural] != "integer"):
            raise DataError(f"messages.json: {key}: plural argument must be an integer argument")
        same = entry.get("sameAs")
        if same is not None and (same not in schema or same == key):
            raise DataError(f"messages.json: {key}: sameAs names no other key")
        keeps = entry.get("keeps", [])
        if not isinstance(keeps, list) or not all(isinstance(k, str) and k for k in keeps):
            raise DataError(f"messages.json: {key}: keeps must be a list of texts")
    locales = OrderedDict()
    for tag, _, _ in LOCALES:
        path = os.path.join(data_dir, tag + ".json")
        texts = load_json(path) if os.path.exists(path) else OrderedDict()
        if not isinstance(texts, dict):
            raise DataError(f"{tag}.json: expected an object of key to text")
        locales[tag] = texts
    if not locales["en"]:
        raise DataError("en.json is missing or empty")
    return schema, locales


def texts_of(value):
    """Every text of a message value: one string, or the forms of a plural object."""
    if isinstance(value, str):
        return [value]
    return list(value.values())


def check_value(tag, key, entry, value, errors):
    """Errors that make a text unusable: wrong shape, unknown placeholder, bad plural forms."""
    where = f"{tag}.json: {key}"
    names = {a[0] for a in entry.get("args", [])}
    plural = entry.get("plural")
    if isinstance(value, dict):
        if plural is None:
            errors.append(f"{where}: plural forms given for a message without a count")
            return False
        allowed = LANGUAGE_FORMS.get(language_of(tag), DEFAULT_FORMS)
        bad = [f for f in value if f not in allowed]
        if bad:
            errors.append(f"{where}: plural forms {bad} do not exist in this language (allowed: {sorted(allowed)})")
            return False
        if "other" not in value or not all(isinstance(v, str) for v in value.values()):
            errors.append(f"{where}: plural forms need an \"other\" text, and every form is a string")
            return False
    elif not isinstance(value, str):
        errors.append(f"{where}: a text must be a string")
        return False
    elif plural is not None and language_of(tag) not in NO_PLURAL_LANGUAGES:
        errors.append(f"{where}: a plural message needs its plural forms in this language")
        return False
    for text in texts_of(value):
        unknown = set(PLACEHOLDER.findall(text)) - names
        if unknown:
            errors.append(f"{where}: unknown placeholder(s) {sorted(unknown)}")
            return False
    return True


def placeholders(value):
    found = set()
    for text in texts_of(value):
        found |= set(PLACEHOLDER.findall(text))
    return found


def line_breaks(value):
    return sorted({t.count("\n") for t in texts_of(value)})


def resolved(locales, tag, key):
    """The text a locale shows for a key without falling back to English, or None."""
    for t in chain_of(tag):
        if t == "en" and tag != "en":
            return None
        if key in locales[t]:
            return locales[t][key]
    return None


def check_rules(schema, locales, tag, errors):
    """Keys that must read like another key, and terms a text must keep, in this locale."""
    for key, entry in schema.items():
        mine = resolved(locales, tag, key)
        same = entry.get("sameAs")
        if same and tag not in entry.get("sameAsExcept", []):
            theirs = resolved(locales, tag, same)
            if mine is None and theirs is not None:
                errors.append(f"{tag}.json: {key}: missing, but {same} has a text and the two must match")
            elif mine is not None and theirs is None:
                errors.append(f"{tag}.json: {key}: has a text, but {same} does not and the two must match")
            elif mine != theirs:
                errors.append(f"{tag}.json: {key}: must be the same text as {same}")
        if mine is not None and tag not in entry.get("keepsExcept", []):
            for term in entry.get("keeps", []):
                if not all(term in t for t in texts_of(mine)):
                    errors.append(f"{tag}.json: {key}: must keep \"{term}\"")


def check(schema, locales, complete=False, only=None):
    """Returns (errors, warnings). Errors stop the build; warnings are gaps to fill."""
    errors, warnings = [], []
    english = locales["en"]
    for key in schema:
        if key not in english:
            errors.append(f"en.json: {key}: missing (English is complete by definition)")
    for tag, texts in locales.items():
        if only and tag not in only:
            continue
        for key, value in texts.items():
            if key not in schema:
                errors.append(f"{tag}.json: {key}: not a key of messages.json")
                continue
            if not check_value(tag, key, schema[key], value, errors) or tag == "en" or key not in english:
                continue
            # A plural form may leave out the count ("1 song"), so compare the union of the forms.
            mine, theirs = placeholders(value), placeholders(english[key])
            if mine != theirs and not (schema[key].get("plural") and mine | {schema[key]["plural"]} >= theirs
                                       and mine <= theirs | {schema[key]["plural"]}):
                errors.append(f"{tag}.json: {key}: placeholders {sorted(mine)} differ from English {sorted(theirs)}")
            if line_breaks(value) != line_breaks(english[key]):
                errors.append(f"{tag}.json: {key}: {line_breaks(value)} line break(s) where English has {line_breaks(english[key])}")
        if tag == "en":
            continue
        check_rules(schema, locales, tag, errors)
        chain = chain_of(tag)
        # A variant (pt_BR, zh_HK, zh_TW) is complete when it or its base locale has every key.
        own = [t for t in chain if t != "en"]
        missing = [k for k in schema if not any(k in locales[t] for t in own)]
        if missing:
            message = f"{tag}: {len(missing)} of {len(schema)} key(s) fall back to English"
            if complete:
                errors.append(message + ": " + ", ".join(missing[:20]) + (" ..." if len(missing) > 20 else ""))
            else:
                warnings.append(message)
    return errors, warnings


# ---- generation ----

def cpp_string(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20:
            out.append("\\x%02x\"u\"" % ord(ch))
        else:
            out.append(ch)
    return 'u"' + "".join(out) + '"'


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def text_blob(name, texts, names):
    """The texts as one array of characters and, for each, its offset and size in it (offset -1
    for a text that is absent). Offsets instead of pointers keep the tables constant data that
    loading the library does not relocate."""
    chars = [f"const char16_t {name}[] ="]
    slots = []
    offset = 0
    for slot, text in enumerate(texts):
        label = names[slot] if slot < len(names) else None
        comment = f" // {label}" if label else ""
        if text is None:
            slots.append("    {-1, 0},")
            continue
        size = utf16_length(text)
        chars.append(f"    {cpp_string(text)}{comment}")
        slots.append(f"    {{{offset}, {size}}},{comment}")
        offset += size
    if len(chars) == 1:
        chars.append('    u""')
    chars.append("    ;")
    return chars, slots


def param_name(name):
    return name + "_" if name in CPP_KEYWORDS else name


CPP_TYPES = {"text": "const QString &", "value": "const QString &", "integer": "qint64 ", "number": "double "}


def arg_expression(name, kind):
    p = param_name(name)
    if kind == "integer":
        return f"QString::number({p})"
    if kind == "number":
        return f"catalogueNumberText({p})"
    return p


def layout(schema):
    """Slot of each message in the text tables: one per key, then six per plural message."""
    keys = list(schema)
    plural_base = {}
    next_slot = len(keys)
    for key in keys:
        if schema[key].get("plural"):
            plural_base[key] = next_slot
            next_slot += len(PLURAL_FORMS)
    return keys, plural_base, next_slot


def generate_header(schema):
    keys, plural_base, slots = layout(schema)
    out = []
    w = out.append
    w("// Generated from the locale data by tools/l10n/l10n.py. Do not edit.")
    w("#pragma once")
    w("")
    w('#include "generated/l10n/catalogue_support.h"')
    w("")
    w("#include <QtCore/QLocale>")
    w("#include <QtCore/QString>")
    w("#include <QtCore/QStringList>")
    w("")
    w("#include <memory>")
    w("")
    w("class QObject;")
    w("")
    w("// The message catalogue: one accessor per message key, answered by the locale classes below.")
    w("// Instances are immutable; any number may exist, and two of one class are interchangeable.")
    w("class S {")
    w("public:")
    w("    virtual ~S();")
    w("    S(const S &) = default;")
    w("    S &operator=(const S &) = delete;")
    w("")
    w("    // The catalogue of the active locale: it follows ActiveLocale (English until a locale is set).")
    w("    // The reference stays valid after a locale switch; read it again to follow the switch.")
    w("    static const S &of(const QObject *context = nullptr);")
    w("    // Makes the catalogue of the given locale the active one, sets ActiveLocale and the")
    w("    // application's layout direction. An unsupported locale changes nothing and returns false.")
    w("    static bool activate(const QLocale &locale);")
    w("    static bool activate(const QString &languageCode, const QString &countryCode = QString(),")
    w("                         const QString &scriptCode = QString());")
    w("    // True when the (normalised) language has a catalogue; the country is not looked at.")
    w("    static bool isSupported(const QString &languageCode);")
    w("    static bool isSupported(const QLocale &locale);")
    w("    // The supported locales in registration order: ar, de, en, es, fr, ja, ko, pl, pt, pt_BR, ru, zh, zh_HK, zh_TW.")
    w("    static QStringList supportedLocaleTags();")
    w("")
    w("    // The canonical name of the class's fixed locale tag; it picks the plural rules.")
    w("    QString localeName() const { return m_localeName; }")
    w("")
    w(f"    static constexpr int kKeyCount = {len(keys)};")
    w("    // Key names in catalogue order, and the raw text of a key (plural messages: the \"other\" form).")
    w("    static QString keyName(int index);")
    w("    QString rawText(int index) const;")
    w("")
    for i, key in enumerate(keys):
        entry = schema[key]
        args = entry.get("args", [])
        if not args:
            w(f"    QString {key}() const {{ return text({i}); }}")
            continue
        params = ", ".join(CPP_TYPES[k] + param_name(n) for n, k in args)
        values = ", ".join("CatalogueArg{u\"%s\", %s}" % (n, arg_expression(n, k)) for n, k in args)
        if entry.get("plural"):
            count = param_name(entry["plural"])
            w(f"    QString {key}({params}) const {{ return plural({i}, {plural_base[key]}, {count}, {{{values}}}); }}")
        else:
            w(f"    QString {key}({params}) const {{ return format({i}, {{{values}}}); }}")
    w("")
    w("protected:")
    w("    S(const char *tag, const CatalogueText *table);")
    w("")
    w("private:")
    w("    QString text(int index) const;")
    w("    QString format(int index, std::initializer_list<CatalogueArg> args) const;")
    w("    QString plural(int index, int formsSlot, qint64 count, std::initializer_list<CatalogueArg> args) const;")
    w("")
    w("    QString m_localeName;")
    w("    const CatalogueText *m_table;")
    w("};")
    w("")
    for tag, cls, base in LOCALES:
        w(f"class {cls} : public {base} {{")
        w("public:")
        w(f"    {cls}();")
        if any(b == cls for _, _, b in LOCALES):
            w("protected:")
            w(f"    {cls}(const char *tag, const CatalogueText *table) : {base}(tag, table) {{}}")
        w("};")
        w("")
    w("// A new catalogue instance for the locale (no cache). Throws UnsupportedLocaleError when no")
    w("// class serves it; any locale of supportedLocaleTags() succeeds.")
    w("std::unique_ptr<S> lookupS(const QString &languageCode, const QString &countryCode = QString(),")
    w("                           const QString &scriptCode = QString());")
    w("std::unique_ptr<S> lookupS(const QLocale &locale);")
    w("")
    w("namespace catalogue_detail {")
    w(f"inline constexpr int kSlotCount = {slots};")
    w(f"inline constexpr int kPluralFormCount = {len(PLURAL_FORMS)};")
    w("// A locale's texts: its characters, and where each slot's text lies in them.")
    w("struct LocaleTexts {")
    w("    const char16_t *chars;")
    w("    const CatalogueSlot *slots;")
    w("};")
    for tag, _, _ in LOCALES:
        w(f"extern const char16_t k{CLASS_OF[tag]}Chars[];")
        w(f"extern const CatalogueSlot k{CLASS_OF[tag]}Texts[kSlotCount];")
    w("extern const char16_t kKeyChars[];")
    w("extern const CatalogueSlot kKeyNames[S::kKeyCount];")
    w("// The table of a locale with its fallbacks resolved, built once.")
    w("const CatalogueText *resolvedTable(const char *tag);")
    w("} // namespace catalogue_detail")
    w("")
    return "\n".join(out)


def generate_locale_source(schema, tag, texts):
    keys, plural_base, slots = layout(schema)
    table = [None] * slots
    for i, key in enumerate(keys):
        if key not in texts:
            continue
        value = texts[key]
        if isinstance(value, dict):
            for f, text in value.items():
                table[plural_base[key] + PLURAL_FORMS.index(f)] = text
            table[i] = value["other"]
        else:
            table[i] = value
    cls = CLASS_OF[tag]
    out = ["// Generated from the locale data by tools/l10n/l10n.py. Do not edit.",
           '#include "generated/l10n/app_localizations.h"', "",
           "namespace catalogue_detail {", "",
           f"// {tag}: an empty entry falls back to the base locale, then to English."]
    chars, slot_lines = text_blob(f"k{cls}Chars", table, keys)
    out += chars
    out += ["", f"const CatalogueSlot k{cls}Texts[kSlotCount] = {{"] + slot_lines
    out += ["};", "", "} // namespace catalogue_detail", "",
            f"{cls}::{cls}() : {BASE_OF[tag]}(\"{tag}\", catalogue_detail::resolvedTable(\"{tag}\")) {{}}", ""]
    return "\n".join(out)


def generate_keys_source(schema):
    keys, _, _ = layout(schema)
    out = ["// Generated from the locale data by tools/l10n/l10n.py. Do not edit.",
           '#include "generated/l10n/app_localizations.h"', "",
           "namespace catalogue_detail {", ""]
    chars, slot_lines = text_blob("kKeyChars", keys, [])
    out += chars
    out += ["", "const CatalogueSlot kKeyNames[S::kKeyCount] = {"] + slot_lines
    out += ["};", "", "LocaleTexts localeTexts(const char *tag)", "{"]
    for tag, cls, _ in LOCALES:
        out.append(f"    if (qstrcmp(tag, \"{tag}\") == 0)")
        out.append(f"        return {{k{cls}Chars, k{cls}Texts}};")
    out += ["    return {nullptr, nullptr};", "}", "",
            "const char *const *fallbackChain(const char *tag)", "{"]
    for tag, _, _ in LOCALES:
        chain = ", ".join(f'"{t}"' for t in chain_of(tag))
        out.append(f"    if (qstrcmp(tag, \"{tag}\") == 0) {{")
        out.append(f"        static const char *const chain[] = {{{chain}, nullptr}};")
        out.append("        return chain;")
        out.append("    }")
    out += ["    return nullptr;", "}", "",
            "int pluralSlotOf(int index)", "{", "    switch (index) {"]
    _, plural_base, _ = layout(schema)
    for key, slot in plural_base.items():
        out.append(f"    case {keys.index(key)}: return {slot};")
    out += ["    default: return -1;", "    }", "}", "", "} // namespace catalogue_detail", ""]
    return "\n".join(out)


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(content)
    os.replace(tmp, path)


def output_names():
    return ["app_localizations.h", "app_localizations_keys.cpp"] + [
        f"app_localizations_{tag.lower()}.cpp" for tag, _, _ in LOCALES]


def cmd_generate(args):
    schema, locales = load_data(args.data)
    errors, _ = check(schema, locales)
    if errors:
        raise DataError("\n".join(errors))
    os.makedirs(args.out, exist_ok=True)
    # Unchanged outputs keep their time stamps, so a text change recompiles only its locale's table.
    write_if_changed(os.path.join(args.out, "app_localizations.h"), generate_header(schema))
    write_if_changed(os.path.join(args.out, "app_localizations_keys.cpp"), generate_keys_source(schema))
    for tag, _, _ in LOCALES:
        write_if_changed(os.path.join(args.out, f"app_localizations_{tag.lower()}.cpp"),
                         generate_locale_source(schema, tag, locales[tag]))
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("generated\n")
    return 0


def cmd_check(args):
    schema, locales = load_data(args.data)
    errors, warnings = check(schema, locales, complete=args.complete, only=set(args.locale or []))
    for w in warnings:
        print("warning: " + w)
    for e in errors:
        print("error: " + e)
    print(f"{len(schema)} keys, {len(errors)} error(s), {len(warnings)} warning(s)")
    return 1 if errors else 0


def cmd_missing(args):
    """The keys a locale still lacks, with what a translator needs: English, arguments, context."""
    schema, locales = load_data(args.data)
    if args.locale not in locales or args.locale == "en":
        raise DataError(f"{args.locale}: not a translated locale")
    own = [t for t in chain_of(args.locale) if t != "en"]
    out = OrderedDict()
    for key, entry in schema.items():
        if any(key in locales[t] for t in own):
            continue
        out[key] = OrderedDict([("english", locales["en"][key]), ("args", entry.get("args", [])),
                                ("section", entry.get("section", "")), ("usedBy", entry.get("usedBy", ""))])
    json.dump(out, sys.stdout, ensure_ascii=False, indent=2)
    sys.stdout.write("\n")
    return 0


def cmd_outputs(_args):
    print(";".join(output_names()))
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    g = sub.add_parser("generate")
    g.add_argument("--data", required=True)
    g.add_argument("--out", required=True)
    g.add_argument("--stamp")
    c = sub.add_parser("check")
    c.add_argument("--data", required=True)
    c.add_argument("--complete", action="store_true", help="every locale must have every key")
    c.add_argument("--locale", action="append", help="check only this locale (repeatable)")
    m = sub.add_parser("missing", help="list the keys a locale lacks, as JSON")
    m.add_argument("--data", required=True)
    m.add_argument("--locale", required=True)
    sub.add_parser("outputs")
    args = parser.parse_args(argv)
    try:
        return {"generate": cmd_generate, "check": cmd_check, "missing": cmd_missing,
                "outputs": cmd_outputs}[args.command](args)
    except DataError as e:
        print("error: " + str(e), file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
