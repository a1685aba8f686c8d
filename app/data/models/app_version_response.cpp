/*
 * Reads the app-update document from JSON and writes it back. The reply holds a code and optional
 * data, and the data holds the version, the notes and one section per platform. Most sections pass
 * through one helper that tells an absent section from a malformed one; Linux is read and written
 * separately because its rules differ. A failed check raises an error, so a caller gets no
 * half-filled record.
 */
#include "data/models/app_version_response.h"

#include "data/models/json_value_readers.h"
#include "data/models/record_list_json.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
constexpr auto present = &StrictJson::present;
// T must offer a static fromJson. An absent key gives none, but a value that is no object is an
// error and not treated as absent.
template <typename T>
std::optional<T> nested(const Json &map, const char *key)
{
    const Json *v = present(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        StrictJson::fail(key, "an object", *v);
    return T::fromJson(*v);
}
// A default-made Json is null, so an absent section is still written under its key.
template <typename T>
Json optJson(const std::optional<T> &v)
{
    return v ? v->toJson() : Json();
}
} // namespace

PlatformPackageInfo PlatformPackageInfo::fromJson(const Json &map)
{
    PlatformPackageInfo p;
    p.version = StrictJson::text(map, "version");
    p.buildNumber = StrictJson::number(map, "buildNumber");
    p.url = StrictJson::requiredText(map, "url");
    return p;
}

Json PlatformPackageInfo::toJson() const
{
    Json out = Json::object();
    out["version"] = version ? Json(version->toStdString()) : Json();
    out["buildNumber"] = buildNumber ? Json(*buildNumber) : Json();
    out["url"] = url.toStdString();
    return out;
}

AndroidInfo AndroidInfo::fromJson(const Json &map)
{
    AndroidInfo a;
    // Assigns only the inherited part, so the shared fields are read by one piece of code and size
    // is added after it.
    static_cast<PlatformPackageInfo &>(a) = PlatformPackageInfo::fromJson(map);
    a.size = StrictJson::requiredNumber(map, "size");
    return a;
}

Json AndroidInfo::toJson() const
{
    // The qualified name is needed: a plain toJson() would call this method again without end.
    Json out = PlatformPackageInfo::toJson();
    out["size"] = size;
    return out;
}

AppVersionData AppVersionData::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "update data");
    AppVersionData d;
    d.version = StrictJson::requiredText(map, "version");
    d.buildNumber = StrictJson::requiredNumber(map, "buildNumber");
    // The flag reader returns an optional, so a missing flag is turned into an error here. The
    // dereference below relies on fail() not returning.
    const auto force = StrictJson::flag(map, "forceUpdate");
    if (!force)
        StrictJson::fail("forceUpdate", "a flag", Json());
    d.forceUpdate = *force;
    d.android = nested<AndroidInfo>(map, "android");
    d.ios = nested<IosInfo>(map, "ios");
    d.windows = nested<WindowsInfo>(map, "windows");
    d.macos = nested<MacosInfo>(map, "macos");
    // The Linux section may leave out its download address: the update page then cannot be opened.
    if (const Json *linux = present(map, "linux")) {
        if (!linux->is_object())
            StrictJson::fail("linux", "an object", *linux);
        // PlatformPackageInfo::fromJson demands a url, so the fields are read singly here and a
        // missing url becomes empty text.
        LinuxInfo info;
        info.version = StrictJson::text(*linux, "version");
        info.buildNumber = StrictJson::number(*linux, "buildNumber");
        info.url = StrictJson::text(*linux, "url").value_or(QString());
        d.linux_ = info;
    }
    // The notes are required, while notesEn may be absent and then stays none.
    const Json *notes = present(map, "notes");
    if (!notes)
        StrictJson::fail("notes", "a list", Json());
    d.notes = StrictJson::textList(*notes, "notes", "a list");
    if (const Json *en = present(map, "notesEn"))
        d.notesEn = StrictJson::textList(*en, "notesEn", "a list");
    return d;
}

Json AppVersionData::toJson() const
{
    Json out = Json::object();
    out["version"] = version.toStdString();
    out["buildNumber"] = buildNumber;
    out["forceUpdate"] = forceUpdate;
    out["android"] = optJson(android);
    out["ios"] = optJson(ios);
    out["windows"] = optJson(windows);
    out["macos"] = optJson(macos);
    // An absent Linux section leaves its key out, where the other platforms write null.
    if (linux_)
        out["linux"] = linux_->toJson();
    out["notes"] = textListJson(notes);
    out["notesEn"] = notesEn ? textListJson(*notesEn) : Json();
    return out;
}

AppVersionResponse AppVersionResponse::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "update document");
    AppVersionResponse r;
    r.code = StrictJson::requiredNumber(map, "code");
    // A reply without data is valid and keeps its code, so callers must test data before using it.
    r.data = nested<AppVersionData>(map, "data");
    return r;
}

Json AppVersionResponse::toJson() const
{
    Json out = Json::object();
    out["code"] = code;
    out["data"] = optJson(data);
    return out;
}
