/*
 * Plays the settings side of a simulated audio player: one SimSettings object holds what the
 * player would remember, and HTTP routes and WebSocket messages read and change it. A command body
 * is parsed, checked and applied by applyCommand, which returns the reply and collects texts that
 * the transport handlers then broadcast. Replies and pushes are built afresh from the state, so
 * they must be built after a change is written. installSettingsRoutes shares the state between the
 * handlers and its caller, so setting a fault flag or calling reset takes effect on the next
 * request without installing the routes again.
 */
#include "sim_settings_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

std::string s(const QString &text) { return text.toStdString(); }

QByteArray dump(const Json &j) { return QByteArray::fromStdString(j.dump()); }

// The code is a Json value because callers pass different numbers, and ordered_json keeps the keys
// in the order they are assigned here.
Json envelope(const Json &code, const char *message, Json data)
{
    Json j;
    j["code"] = code;
    j["message"] = message;
    j["data"] = std::move(data);
    return j;
}

// The data of a refusal is false rather than null, which sets it apart from the code 200 replies
// that carry null data.
Json refusal(const char *message) { return envelope(0, message, false); }

Json parseBody(const QByteArray &body) { return parseJsonOrDiscarded(body.toStdString()); }

// Returns null both for a missing key and for a value that is not an object, so a malformed body
// reads like one with no fields. The pointer aims into map and must not outlive it.
const Json *member(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

std::optional<bool> flagOf(const Json &map, const char *key)
{
    const Json *v = member(map, key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

// Takes JSON integers only: 3 is read, while "3" and 3.0 count as missing. Commands that send
// numbers as text go through intTextOf instead.
std::optional<int> intOf(const Json &map, const char *key)
{
    const Json *v = member(map, key);
    if (!v || !v->is_number_integer())
        return std::nullopt;
    return v->get<int>();
}

std::optional<QString> textOf(const Json &map, const char *key)
{
    const Json *v = member(map, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

// A decimal integer sent as text ("-23", "3").
std::optional<int> intTextOf(const Json &map, const char *key)
{
    const std::optional<QString> t = textOf(map, key);
    if (!t)
        return std::nullopt;
    bool ok = false;
    // Surrounding blanks are dropped first, so " -23 " gives -23. Text such as "3dB" or an empty
    // string fails the conversion and is treated like a missing field.
    const int v = t->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

Json portsJson(const QList<SimAudioPort> &ports)
{
    Json list = Json::array();
    for (const SimAudioPort &p : ports)
        list.push_back({{"id", s(p.id)}, {"uiType", s(p.uiType)}, {"available", p.available}});
    return list;
}

// Matches the id exactly, including case: "XLR_RCA" is found and "xlr_rca" is not. The returned
// pointer goes stale once the list is changed.
const SimAudioPort *findPort(const QList<SimAudioPort> &ports, const QString &id)
{
    for (const SimAudioPort &p : ports) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

// Sizes and versions are sent as text, and the series decides the model, the name and the two chip
// entries.
Json aboutGroup(SimSeries series)
{
    const bool aio = series == SimSeries::allInOne;
    return {{"device_model", aio ? "VA-300" : "VX-100"},
            {"device_name", aio ? "Velmora Studio" : "Velmora Player"},
            {"android_version", "11"},
            {"firmware_version", "3.2.1"},
            {"software_version", "3.2.1"},
            {"latest_version", "3.2.1"},
            {"cpu", "RK3568"},
            {"ram", "4"},
            {"storage", "32"},
            {"total_storage", "32"},
            {"use_storage", "6"},
            {"decoder_chip", aio ? "ES9039" : "AK4499"},
            {"arm", "RK3568"},
            {"sound_chip", aio ? "TPA3255" : "none"},
            {"decoder_connect", true}};
}

// The selectable lists stand beside the current values because language changes arrive as a
// position in the list. Reordering language_list therefore changes what an index selects.
Json commonGroup()
{
    return {{"language", "English"},
            {"language_list", {"简体中文", "English", "日本語", "Deutsch"}},
            {"auto_time", 1},
            {"data_now", "2026-03-01"},
            {"time_now", "12:00"},
            {"time_zone", "London"},
            {"time_zone_id", "Europe/London"},
            {"time_zone_list", {"London", "Shanghai", "Tokyo"}},
            {"time_zone_id_list", {"Europe/London", "Asia/Shanghai", "Asia/Tokyo"}},
            {"volume", 40},
            {"otgmode", "OTG"},
            {"otgmode_list", {"OTG", "Device"}}};
}

Json displayGroup(SimSeries series)
{
    Json d = {{"brightness", 80},
              {"stand_by_time", 60000},
              {"screen_saver_style", 1},
              {"current_hdmi_resolution", "1080P"},
              {"hdmi_resolution_list", {"720P", "1080P", "4K"}}};
    // The color, mode and brightness keys exist only where the light is supported. Otherwise the
    // flag alone is sent as false, and hasAmbientLight reads it back from this group.
    if (series == SimSeries::allInOne) {
        d["ambient_light_supported"] = true;
        d["ambient_light_status"] = true;
        d["ambient_light_mode"] = 0;
        d["ambient_light_red"] = 255;
        d["ambient_light_green"] = 128;
        d["ambient_light_blue"] = 0;
        d["ambient_light_brightness"] = 200;
    } else {
        d["ambient_light_supported"] = false;
    }
    return d;
}

Json audioGroup()
{
    return {{"jump", false},
            {"remember", true},
            {"add_single_song_to_list", false},
            {"jump_with_play", true},
            {"play_list_max_num", "1000"},
            {"volume_show_mode", 0},
            {"vu_meter_algorithm", "realtime"},
            {"volume_reset", false}};
}

// Indexing by name inserts a null entry when the group is absent, and assigning a key to that
// entry turns it into an object.
Json &groupOf(Json &groups, const char *name) { return groups[name]; }

} // namespace

// Assigning a default object first also clears the fault flags, the scripted rename, the recorded
// operates and the counters. Anything a test wants to set must be set after the reset, and the
// lines below must follow that assignment or it would wipe them.
void SimSettings::reset(SimSeries newSeries)
{
    *this = SimSettings();
    series = newSeries;
    groups = Json::object();
    groups["about"] = aboutGroup(series);
    groups["audio"] = audioGroup();
    groups["common"] = commonGroup();
    groups["display"] = displayGroup(series);
    groups["dsd"] = {{"total_dsd_mode", "D2P"}, {"fix_sampling_output", "PCM_48000"}};
    groups["network"] = {{"ipAddress", "192.168.1.20"}, {"ethMacAddress", "00:11:22:33:44:55"}, {"isWifiConnected", false},
                         {"wlanMacAddress", "00:11:22:33:44:56"}};
    if (series == SimSeries::allInOne) {
        // The first string of a port is the id that route requests must name, the second is the
        // type shown to the client and used by the volume rules. They can differ: COAXIAL_FIBER
        // has the type "optical".
        input = QStringLiteral("optical");
        output = QStringLiteral("speaker");
        inputPorts = {{QStringLiteral("usb_b"), QStringLiteral("usb_b")},
                      {QStringLiteral("optical"), QStringLiteral("optical")},
                      {QStringLiteral("coaxial"), QStringLiteral("coaxial")},
                      {QStringLiteral("bluetooth"), QStringLiteral("bluetooth")}};
        outputPorts = {{QStringLiteral("speaker"), QStringLiteral("speaker")},
                       {QStringLiteral("HEADPHONE_AMP"), QStringLiteral("headphone_amp")},
                       {QStringLiteral("XLR_RCA"), QStringLiteral("xlr_rca")}};
        gainSupported = true;
        gainDb = 6;
    } else {
        // Gain is not set here, so this series keeps the defaults: unsupported, at 0 dB.
        input = QStringLiteral("network");
        output = QStringLiteral("XLR_RCA");
        inputPorts = {{QStringLiteral("network"), QStringLiteral("internal_player")}};
        outputPorts = {{QStringLiteral("XLR_RCA"), QStringLiteral("xlr_rca")},
                       {QStringLiteral("USB_DAC"), QStringLiteral("usb_dac")},
                       {QStringLiteral("COAXIAL_FIBER"), QStringLiteral("optical")},
                       {QStringLiteral("HDMI_AUDIO"), QStringLiteral("hdmi_audio")}};
    }
}

bool SimSettings::hasAmbientLight() const
{
    // A missing display group, or a flag that is not a boolean, yields no value and lets the
    // series decide. The lookup needs groups to be an object, which reset makes it.
    if (const std::optional<bool> flag = flagOf(groups.value("display", Json::object()), "ambient_light_supported"))
        return *flag;
    return series == SimSeries::allInOne;
}

bool SimSettings::outputHasLocalVolume() const
{
    const SimAudioPort *port = findPort(outputPorts, output);
    // If the current output is not in the port list, its lowercased id stands in for the type.
    // "XLR_RCA" becomes "xlr_rca" and still counts as having local volume, while "COAXIAL_FIBER"
    // becomes "coaxial_fiber" and does not.
    const QString type = port ? port->uiType : output.toLower();
    return type == QLatin1String("xlr_rca") || type == QLatin1String("speaker") || type == QLatin1String("headphone_amp");
}

// Digital outputs pass DSD through untouched and can run at a fixed level.
int SimSettings::volumeLockReason() const
{
    // The order decides the answer. An output with local volume is never locked, and DSD mode 0
    // outranks the fixed level: USB_DAC with mode 0 and digitalFixedVolume on gives 2, so the
    // replies report fixedVolume as false. With mode 1 the same settings give 1.
    if (outputHasLocalVolume())
        return 0;
    if (dsdOutputMode == 0)
        return 2;
    return digitalFixedVolume ? 1 : 0;
}

// Audio direct blocks the volume on its own, even when the lock reason is 0, so a client can see
// reason 0 together with canAdjustVolume false.
bool SimSettings::canAdjustVolume() const { return volumeLockReason() == 0 && !isAudioDirect; }

// Combines the stored groups with values that live in separate fields. The route part is computed
// on each call, so it follows the current output and DSD mode.
Json SimSettings::infoJson() const
{
    Json data = Json::object();
    data["inout"] = {{"input", s(input)},
                     {"output", s(output)},
                     {"can_settings_usb_dac_output", findPort(outputPorts, QStringLiteral("USB_DAC")) != nullptr},
                     {"isAudioDirect", isAudioDirect},
                     {"canAdjustVolume", canAdjustVolume()},
                     {"volumeControlMode", volumeControlMode},
                     {"volumeLockReason", volumeLockReason()},
                     {"digitalFixedVolumeEnabled", digitalFixedVolume},
                     {"fixedVolume", volumeLockReason() == 1}};
    // A group taken out by a test is left out of the reply, as an older player does.
    for (const char *name : {"network", "audio", "common", "display", "about", "dsd"})
        if (groups.contains(name))
            data[name] = groups.at(name);
    // These four keys are written after the groups are copied, so the live fields win over
    // anything of the same name in the audio group. Indexing creates the audio object if the group
    // was not copied. The numbers travel as text: volume 40 becomes "40".
    data["audio"]["decoder_num_filter_mode"] = std::to_string(numFilter);
    data["audio"]["decoder_volume"] = std::to_string(volume);
    data["audio"]["max_volume_limit"] = std::to_string(maxVolumeLimit);
    data["audio"]["digital_signal_output_volume_control"] = digitalFixedVolume;
    // This reply has its own shape, with code 200 and a type instead of the message that envelope
    // writes.
    Json reply;
    reply["code"] = 200;
    reply["type"] = "getDeviceSettingsInfo";
    reply["data"] = std::move(data);
    return reply;
}

// Describes the state as settled: both selections say confirmed true. The route handlers set
// confirmed to false in their own copy when a switch is still open, so nothing about that is
// stored here.
Json SimSettings::audioStatusData() const
{
    const bool aio = series == SimSeries::allInOne;
    auto selection = [](const QString &current, const QList<SimAudioPort> &ports, const QString &error) {
        // An empty error text is sent as null, so a client can tell no error from a message.
        return Json{{"current", s(current)}, {"confirmed", true}, {"lastKnown", s(current)}, {"ports", portsJson(ports)},
                    {"error", error.isEmpty() ? Json() : Json(s(error))}};
    };
    Json d = Json::object();
    d["deviceModel"] = aio ? "VA-300" : "VX-100";
    d["decoderConnected"] = true;
    d["input"] = selection(input, inputPorts, inputError);
    d["output"] = selection(output, outputPorts, outputError);
    // Without gain support the block is still present, with visible and supported false and
    // currentDb null, while the limits keep their numbers.
    d["outputGain"] = {{"visible", gainSupported}, {"supported", gainSupported}, {"confirmed", true},
                       {"currentDb", gainSupported ? Json(gainDb) : Json()}, {"minDb", gainMinDb}, {"maxDb", gainMaxDb},
                       {"error", nullptr}};
    d["numFilter"] = std::to_string(numFilter);
    d["dsdOutputMode"] = std::to_string(dsdOutputMode);
    d["isAudioDirect"] = isAudioDirect;
    d["digitalFixedVolumeEnabled"] = digitalFixedVolume;
    d["fixedVolume"] = volumeLockReason() == 1;
    d["volumeControlMode"] = volumeControlMode;
    d["volumeLockReason"] = volumeLockReason();
    d["canAdjustVolume"] = canAdjustVolume();
    d["queryCanSettingsUsbDacAsOutput"] = findPort(outputPorts, QStringLiteral("USB_DAC")) != nullptr;
    // When this flag is off both keys are absent, and a client has to ask with the WebSocket query
    // instead.
    if (fixSamplingInStatus) {
        d["canSettingsFixSamplingOutput"] = canFixSampling;
        if (!maxFixSampling.isEmpty())
            d["maxFixSampling"] = s(maxFixSampling);
    }
    d["currentVolume"] = std::to_string(volume);
    d["maxVolumeLimit"] = std::to_string(maxVolumeLimit);
    return d;
}

namespace {

// The flat keys the player pushes on its WebSocket after a change of the audio path.
QString routeGroupPush(const SimSettings &st)
{
    Json j;
    j["currentAudioOutput"] = s(st.output);
    j["currentAudioInput"] = s(st.input);
    j["numFilter"] = std::to_string(st.numFilter);
    j["dsdOutputMode"] = std::to_string(st.dsdOutputMode);
    j["isAudioDirect"] = st.isAudioDirect;
    j["digitalFixedVolumeEnabled"] = st.digitalFixedVolume;
    j["fixedVolume"] = st.volumeLockReason() == 1;
    j["canAdjustVolume"] = st.canAdjustVolume();
    j["volumeControlMode"] = st.volumeControlMode;
    j["volumeLockReason"] = st.volumeLockReason();
    return QString::fromStdString(j.dump());
}

// Serves both as the answer to a volume query and as the notice after a volume change over the
// WebSocket.
QString volumePush(const SimSettings &st)
{
    Json j;
    j["type"] = "returnCurrentVolumeAboutInfo";
    j["currentVolume"] = std::to_string(st.volume);
    j["maxVolumeLimit"] = std::to_string(st.maxVolumeLimit);
    return QString::fromStdString(j.dump());
}

// Copies the entry at a zero-based position into the current value: index 1 of the HDMI list 720P,
// 1080P, 4K stores "1080P". An index outside the list, or a key that holds no array, returns false
// and leaves the value as it was.
bool setListChoice(Json &group, const char *listKey, const char *valueKey, int index)
{
    const Json &list = group[listKey];
    if (!list.is_array() || index < 0 || index >= int(list.size()))
        return false;
    group[valueKey] = list.at(size_t(index));
    return true;
}

// Pads to at least two characters: 7 becomes "07" and 12 stays "12".
QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

} // namespace

// Passes through gates in a fixed order: shape of the command, restart, the fault flags, then the
// single operate. Pushes are only collected here; sending them is up to the caller, which must
// pass a valid list.
Json SimSettings::applyCommand(const Json &c, QStringList *pushes)
{
    const std::optional<QString> operate = textOf(c, "operate");
    // A missing type compares unequal to the expected text, so it is refused as well. Commands
    // stopped here are not recorded in operates.
    if (textOf(c, "type") != QStringLiteral("changeDevicesSettings") || !operate)
        return refusal("unknown command");
    // Recorded before the other checks, so refused, ignored and unknown operates appear in the
    // list too.
    operates.append(*operate);
    const QString op = *operate;
    // Handled ahead of the fault flags, so a restart is counted and answered with success even
    // while refuseCommands is set.
    if (op == QLatin1String("restartDevice")) {
        ++restarts;
        return envelope(1, "success", true);
    }
    if (refuseCommands)
        return refusal("command refused");
    // Returns before the operate and its value are looked at, so an unknown operate or a bad value
    // also gets success here, and no push is made.
    if (acceptWithoutApplying)
        return envelope(1, "success", true);

    // Covers the ambient light operates and screen saver styles from 5 up. A missing style counts
    // as 0, stays out of this group and is refused later as an invalid value.
    const bool httpOnly = op.startsWith(QLatin1String("changeAmbientLight"))
                          || (op == QLatin1String("changeScreenSaverStyle") && intOf(c, "changeScreenSaverStyle").value_or(0) >= 5);
    // Old firmware answers these as if they had worked but changes nothing, so only reading the
    // settings again reveals it.
    if (httpOnly && oldFirmware)
        return envelope(200, "success", nullptr);

    // These references stay valid only while no group is added to or removed from groups, since
    // ordered_json keeps its members in a vector. reset creates all three.
    Json &audio = groupOf(groups, "audio");
    Json &common = groupOf(groups, "common");
    Json &display = groupOf(groups, "display");
    bool ok = true;
    // Both helpers overwrite ok rather than combine with it, so a branch may use one of them only
    // once. On a bad value the group keeps its old entry.
    auto setFlag = [&](Json &group, const char *groupKey, const char *key) {
        const std::optional<bool> v = flagOf(c, key);
        ok = v.has_value();
        if (ok)
            group[groupKey] = *v;
    };
    // Both limits are inclusive.
    auto setInt = [&](Json &group, const char *groupKey, const char *key, int lo, int hi) {
        const std::optional<int> v = intOf(c, key);
        ok = v && *v >= lo && *v <= hi;
        if (ok)
            group[groupKey] = *v;
    };

    if (op == QLatin1String("setAudioDSDOutput")) {
        const QString mode = textOf(c, "dsd_output").value_or(QString());
        // The position in this list is the stored mode: DSD gives 0, D2P 1 and DOP 2, so the order
        // must match the numbering of dsdOutputMode. A missing or unknown name gives -1 and is
        // refused.
        const int index = QStringList{QStringLiteral("DSD"), QStringLiteral("D2P"), QStringLiteral("DOP")}.indexOf(mode);
        // The output type has to be present as text, but its value has no effect.
        ok = index >= 0 && textOf(c, "output_type").has_value();
        if (ok) {
            dsdOutputMode = index;
            // The plain-text acknowledgement goes out before the JSON state, which is built once
            // the new mode is stored.
            pushes->append(QStringLiteral("successAudioDSDOutput:true"));
            pushes->append(routeGroupPush(*this));
        }
    } else if (op == QLatin1String("changeNumFilterMode")) {
        const std::optional<int> v = intOf(c, "changeNumFilterMode");
        ok = v && *v >= 0 && *v <= 7;
        if (ok) {
            numFilter = *v;
            pushes->append(routeGroupPush(*this));
        }
    } else if (op == QLatin1String("changeVolume")) {
        const std::optional<int> db = intTextOf(c, "volume_value");
        // The request gives decibels as text from -64 to 0, while the state keeps steps from 0 to
        // 64. With a limit of -30, "-23" is cut to -30 and stored as 34; with a limit of 0 it is
        // stored as 41. The direction must be present as text but is not used.
        ok = db && *db >= -64 && *db <= 0 && textOf(c, "direction").has_value();
        if (ok)
            volume = std::min(*db, maxVolumeLimit) + 64;
    } else if (op == QLatin1String("modifyDigitalSignalVolumeControlStatus")) {
        const std::optional<bool> v = flagOf(c, "modifyDigitalSignalVolumeControlStatus");
        ok = v.has_value();
        if (ok) {
            // Stored for any output, but it locks the volume only on a digital output with a DSD
            // mode other than 0. The push carries the resulting lock state.
            digitalFixedVolume = *v;
            pushes->append(routeGroupPush(*this));
        }
    } else if (op == QLatin1String("modifyDeviceName")) {
        const std::optional<QString> name = textOf(c, "modifyDeviceName");
        // Blanks are trimmed only for this test, so a name of blanks is refused while an accepted
        // name is stored exactly as sent.
        ok = name && !name->trimmed().isEmpty();
        if (ok)
            groupOf(groups, "about")["device_name"] = s(*name);
        // A failed rename is pushed as well, so a WebSocket client, which gets no direct reply,
        // still learns the outcome.
        pushes->append(ok ? QStringLiteral("modifyDeviceName success") : QStringLiteral("modifyDeviceName fail"));
    } else if (op == QLatin1String("changeOtgMode")) {
        const QString mode = textOf(c, "changeOtgMode").value_or(QString());
        // The request says "USB" where the stored value and the list say "Device". Sending
        // "Device" is refused.
        ok = mode == QLatin1String("OTG") || mode == QLatin1String("USB");
        if (ok)
            common["otgmode"] = mode == QLatin1String("USB") ? "Device" : "OTG";
    } else if (op == QLatin1String("changeSystemTime")) {
        const std::optional<int> h = intOf(c, "changeHour");
        const std::optional<int> m = intOf(c, "changeMinute");
        // The pointer-like reads are reached only when both numbers are present. Hour 7 and minute
        // 5 are stored as "07:05".
        ok = h && m && *h >= 0 && *h < 24 && *m >= 0 && *m < 60;
        if (ok)
            common["time_now"] = s(twoDigits(*h) + u':' + twoDigits(*m));
    } else if (op == QLatin1String("changeSystemDate")) {
        const std::optional<int> y = intOf(c, "changeYear");
        const std::optional<int> mo = intOf(c, "changeMonth");
        const std::optional<int> d = intOf(c, "changeDayOfMonth");
        ok = y && mo && d && *mo >= 1 && *mo <= 12 && *d >= 1 && *d <= 31;
        // Year 2026, month 3 and day 1 are stored as "2026-03-01"; the year itself is not padded.
        if (ok)
            common["data_now"] = s(QString::number(*y) + u'-' + twoDigits(*mo) + u'-' + twoDigits(*d));
    } else if (op == QLatin1String("changeAutoSettingTime")) {
        const std::optional<bool> v = flagOf(c, "changeAutoSettingTime");
        ok = v.has_value();
        // Arrives as a boolean but is kept as 1 or 0, matching the type the common group starts
        // with.
        if (ok)
            common["auto_time"] = *v ? 1 : 0;
    } else if (op == QLatin1String("changeTimeZone")) {
        const std::optional<QString> label = textOf(c, "changeTimeZone");
        ok = label.has_value();
        if (ok) {
            common["time_zone"] = s(*label);
            // The id is optional. When only a label is sent, the earlier id stays in place.
            if (const std::optional<QString> id = textOf(c, "changeTimeZoneId"))
                common["time_zone_id"] = s(*id);
        }
    } else if (op == QLatin1String("changeLanguage")) {
        // The language index arrives as text, such as "2" for the third entry, whereas the HDMI
        // index below must be a JSON number.
        const std::optional<int> index = intTextOf(c, "changeLanguage");
        ok = index && setListChoice(common, "language_list", "language", *index);
    } else if (op == QLatin1String("changeHdmiResolution")) {
        const std::optional<int> index = intOf(c, "changeHdmiResolution");
        ok = index && setListChoice(display, "hdmi_resolution_list", "current_hdmi_resolution", *index);
    } else if (op == QLatin1String("changeScreenTimeOutTime")) {
        // The upper bound works out to 86400000, and -1 is the one negative value accepted.
        setInt(display, "stand_by_time", "changeScreenTimeOutTime", -1, 24 * 3600 * 1000);
    } else if (op == QLatin1String("changeBrightness")) {
        setInt(display, "brightness", "changeBrightness", 0, 255);
    } else if (op == QLatin1String("changeVolumeMode")) {
        // The value sits under changeVolumeShowMode, not under the name of the operate as in the
        // neighboring branches.
        setInt(audio, "volume_show_mode", "changeVolumeShowMode", 0, 1);
    } else if (op == QLatin1String("changeAddSingleSongToList")) {
        setFlag(audio, "add_single_song_to_list", "changeAddSingleSongToList");
    } else if (op == QLatin1String("changeJumpWithPlay")) {
        setFlag(audio, "jump_with_play", "changeJumpWithPlay");
    } else if (op == QLatin1String("changeOutputMute")) {
        setFlag(audio, "volume_reset", "changeOutputMute");
    } else if (op == QLatin1String("changeRememberPlay")) {
        setFlag(audio, "remember", "changeRememberPlay");
    } else if (op == QLatin1String("changeFileJumpSong")) {
        setFlag(audio, "jump", "changeFileJumpSong");
    } else if (op == QLatin1String("changeVuMeterAlgorithm")) {
        const QString v = textOf(c, "changeVuMeterAlgorithm").value_or(QString());
        ok = v == QLatin1String("analog") || v == QLatin1String("realtime");
        if (ok)
            audio["vu_meter_algorithm"] = s(v);
    } else if (op == QLatin1String("playListMaxNum")) {
        const std::optional<int> v = intOf(c, "playListMaxNum");
        ok = v && *v >= 500 && *v <= 5000;
        // Accepts a number from 500 to 5000 but stores text, so 1500 is kept as "1500", like the
        // initial "1000".
        if (ok)
            audio["play_list_max_num"] = std::to_string(*v);
    } else if (op == QLatin1String("changeFixSamplingOutput")) {
        const std::optional<QString> v = textOf(c, "changeFixSamplingOutput");
        ok = v.has_value();
        if (ok)
            groupOf(groups, "dsd")["fix_sampling_output"] = s(*v);
    } else if (op == QLatin1String("changeMaxVolume")) {
        const std::optional<int> v = intTextOf(c, "changeMaxVolume");
        ok = v && *v >= 0 && *v <= 64;
        if (ok) {
            // The request gives the limit as a positive amount below full level. "30" becomes a
            // limit of -30 dB, which caps the volume at 34, so a volume of 40 drops to 34. Raising
            // the limit later does not bring the old volume back.
            maxVolumeLimit = -*v;
            volume = std::min(volume, maxVolumeLimit + 64);
        }
    } else if (op == QLatin1String("changeScreenSaverStyle")) {
        setInt(display, "screen_saver_style", "changeScreenSaverStyle", 0, 6);
    } else if (httpOnly && !hasAmbientLight()) {
        // This test must stay below the screen saver branch. Styles 5 and 6 are also marked
        // httpOnly, and placed earlier it would refuse them on players without an ambient light.
        return refusal("ambient light not supported");
    } else if (op == QLatin1String("changeAmbientLightColor")) {
        const char *keys[][2] = {{"ambientLightRed", "ambient_light_red"}, {"ambientLightGreen", "ambient_light_green"},
                                 {"ambientLightBlue", "ambient_light_blue"}, {"ambientLightBrightness", "ambient_light_brightness"}};
        // All four components are checked before any is written, so a color with one missing or
        // out-of-range value leaves the light unchanged.
        for (const auto &k : keys) {
            const std::optional<int> v = intOf(c, k[0]);
            ok = ok && v && *v >= 0 && *v <= 255;
        }
        if (ok) {
            for (const auto &k : keys)
                display[k[1]] = *intOf(c, k[0]);
        }
    } else if (op == QLatin1String("changeAmbientLightMode")) {
        setInt(display, "ambient_light_mode", "changeAmbientLightMode", 0, 2);
    } else if (op == QLatin1String("changeAmbientLightEnabled")) {
        setFlag(display, "ambient_light_status", "changeAmbientLightEnabled");
    } else {
        return refusal("unknown operate");
    }
    if (!ok)
        return refusal("invalid value");
    // Here old firmware has applied the change and differs only in the reply, which has code 200
    // and no data.
    if (oldFirmware)
        return envelope(200, "success", nullptr);
    return envelope(1, "success", true);
}

// The handlers hold their own shared references, so the state lives on even if the caller drops
// the returned pointer.
std::shared_ptr<SimSettings> installSettingsRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimSettings>();
    state->reset(SimSeries::networkPlayer);
    // Becomes null when the simulator is destroyed, which lets handlers and delayed callbacks test
    // it before use.
    QPointer<DeviceSimulator> device(&sim);

    sim.route("GET", QStringLiteral("/settings/get_info"), [state](const RecordedRequest &r) {
        // The ip parameter only has to be present. Its value is not compared with anything.
        if (r.queryValue(QStringLiteral("ip")).isEmpty())
            return HttpAnswer::json(dump(refusal("ip required")), 400);
        return HttpAnswer::json(dump(state->infoJson()));
    });

    // A restart takes the player down at once: it hangs up before answering.
    QObject::connect(&sim.http(), &SimHttpServer::requestReceived, &sim, [state, device](const RecordedRequest &r) {
        // With hangUpOnRestart off, the restart is left to applyCommand, which answers it
        // normally.
        if (!device || r.path != QLatin1String("/settings/command") || !state->hangUpOnRestart)
            return;
        const Json body = parseBody(r.body);
        if (textOf(body, "operate") == QStringLiteral("restartDevice")) {
            Fault fault = Fault::hangUp();
            fault.remaining = 1;
            device->setFault(r.path, fault);
            // The same two records that applyCommand makes, so tests can count restarts either
            // way.
            state->operates.append(QStringLiteral("restartDevice"));
            ++state->restarts;
        }
    });

    sim.route("POST", QStringLiteral("/settings/command"), [state, device](const RecordedRequest &r) {
        QStringList pushes;
        const Json reply = state->applyCommand(parseBody(r.body), &pushes);
        // The pushes are broadcast before the HTTP answer is returned.
        for (const QString &text : std::as_const(pushes)) {
            if (device)
                device->broadcast(text);
        }
        return HttpAnswer::json(dump(reply));
    });

    QObject::connect(&sim, &DeviceSimulator::webSocketMessage, &sim, [state, device](const QString &text) {
        if (!device)
            return;
        const Json message = parseBody(text.toUtf8());
        const std::optional<QString> type = textOf(message, "type");
        QStringList pushes;
        // Must be tested before the general command branch. The script takes over completely: the
        // name in the about group is not changed here, the fault flags are not consulted and no
        // push is added.
        if (type == QStringLiteral("changeDevicesSettings") && state->scriptedWebSocketRename
            && textOf(message, "operate") == QStringLiteral("modifyDeviceName")) {
            state->operates.append(QStringLiteral("modifyDeviceName"));
            state->scriptedWebSocketRename(textOf(message, "modifyDeviceName").value_or(QString()));
            return;
        }
        if (type == QStringLiteral("changeDevicesSettings")) {
            const Json reply = state->applyCommand(message, &pushes);
            // The reply itself is not sent over the WebSocket; its code only decides on the volume
            // push. Old firmware answers 200, so it sends none, while acceptWithoutApplying
            // answers 1 and pushes the unchanged volume.
            if (textOf(message, "operate") == QStringLiteral("changeVolume") && reply.value("code", Json()) == Json(1))
                pushes.append(volumePush(*state));
        } else if (type == QStringLiteral("queryCurrentVolumeAboutInfo")) {
            pushes.append(volumePush(*state));
        } else if (type == QStringLiteral("queryCanSettingsFixSamplingOutput")) {
            Json j;
            if (state->canFixSampling) {
                j["canSettingsFixSamplingOutput"] = true;
                if (!state->maxFixSampling.isEmpty())
                    j["maxFixSampling"] = s(state->maxFixSampling);
            } else {
                j["error"] = "fixed sampling not supported";
            }
            if (state->fixSamplingWebSocketDelayMs > 0) {
                // The text is fixed now, so a change of state during the delay does not alter the
                // answer.
                const QString text = QString::fromStdString(j.dump());
                QTimer::singleShot(state->fixSamplingWebSocketDelayMs, device.data(), [device, text] {
                    if (device)
                        device->broadcast(text);
                });
            } else {
                pushes.append(QString::fromStdString(j.dump()));
            }
        } else if (type == QStringLiteral("restoreFactory")) {
            ++state->factoryResets;
        } else if (type == QStringLiteral("close")) {
            ++state->closeRequests;
        }
        // Answers to queries go out by broadcast too, since the signal passes only the text and no
        // sender.
        for (const QString &push : std::as_const(pushes))
            device->broadcast(push);
    });

    sim.route("GET", QStringLiteral("/settings/audio/status"), [state](const RecordedRequest &) {
        return HttpAnswer::json(dump(envelope(1, "success", state->audioStatusData())));
    });

    sim.route("POST", QStringLiteral("/settings/audio/input"), [state, device](const RecordedRequest &r) {
        const QString target = textOf(parseBody(r.body), "target").value_or(QString());
        const SimAudioPort *port = findPort(state->inputPorts, target);
        // An unknown or unavailable port is reported ahead of a refused switch, whichever flags
        // are set.
        if (!port || !port->available)
            return HttpAnswer::json(dump(envelope(0, "unknown input", Json{{"accepted", false}})));
        if (state->refuseRouteSwitch)
            return HttpAnswer::json(dump(envelope(0, "input switch refused", Json{{"accepted", false}})));
        if (state->routeApplyDelayMs > 0) {
            // Accepted now, applied later: a re-read after the delay shows it confirmed.
            QTimer::singleShot(state->routeApplyDelayMs, device.data(), [state, target] { state->input = target; });
            Json head = {{"accepted", true}, {"confirmed", false}, {"target", s(target)}};
            // The status is taken while the old input is still current, so it shows the old
            // selection marked unconfirmed next to the requested target.
            Json data = state->audioStatusData();
            data["input"]["confirmed"] = false;
            // The status has no accepted, confirmed or target key at its top level, so the merge
            // keeps all three from head.
            head.update(data);
            return HttpAnswer::json(dump(envelope(1, "success", std::move(head))));
        }
        Json data = state->audioStatusData();
        if (!state->unconfirmedRoutes) {
            state->input = target;
            // Read again after the switch, because the first copy still names the old input.
            data = state->audioStatusData();
        } else {
            data["input"]["confirmed"] = false;
        }
        Json head = {{"accepted", true}, {"confirmed", !state->unconfirmedRoutes}, {"target", s(target)}};
        // Both places that say confirmed, the top level and the input block, must agree, and both
        // follow unconfirmedRoutes.
        head.update(data);
        return HttpAnswer::json(dump(envelope(1, "success", std::move(head))));
    });

    // Follows the same order of checks as the input route, but answers with the plain status,
    // without accepted or target, and refuses with data false.
    sim.route("POST", QStringLiteral("/settings/audio/output"), [state, device](const RecordedRequest &r) {
        const QString target = textOf(parseBody(r.body), "target").value_or(QString());
        const SimAudioPort *port = findPort(state->outputPorts, target);
        if (!port || !port->available)
            return HttpAnswer::json(dump(refusal("unknown output")));
        if (state->refuseRouteSwitch)
            return HttpAnswer::json(dump(refusal("output switch refused")));
        if (state->routeApplyDelayMs > 0) {
            // The target is copied into the callback and not checked again when the delay ends.
            QTimer::singleShot(state->routeApplyDelayMs, device.data(), [state, target] { state->output = target; });
            Json data = state->audioStatusData();
            data["output"]["confirmed"] = false;
            return HttpAnswer::json(dump(envelope(1, "success", std::move(data))));
        }
        if (!state->unconfirmedRoutes)
            state->output = target;
        // Taken after the switch so that the volume lock matches the new output. Moving from
        // XLR_RCA to USB_DAC with the fixed level on and DSD mode 1 changes the lock reason from 0
        // to 1.
        Json data = state->audioStatusData();
        if (state->unconfirmedRoutes)
            data["output"]["confirmed"] = false;
        return HttpAnswer::json(dump(envelope(1, "success", std::move(data))));
    });

    sim.route("POST", QStringLiteral("/settings/audio/gain"), [state](const RecordedRequest &r) {
        // The gain travels as text, as the player's parser expects.
        const std::optional<int> gain = intTextOf(parseBody(r.body), "target");
        // Both limits are accepted, 0 and 13 by default. A number sent as JSON rather than text
        // counts as missing and is refused.
        if (!state->gainSupported || !gain || *gain < state->gainMinDb || *gain > state->gainMaxDb)
            return HttpAnswer::json(dump(refusal("gain not accepted")));
        // Under unconfirmedRoutes the reply is still a success and the gain block still says
        // confirmed, so only the old currentDb shows that nothing changed.
        if (!state->unconfirmedRoutes)
            state->gainDb = *gain;
        return HttpAnswer::json(dump(envelope(1, "success", state->audioStatusData())));
    });

    return state;
}

} // namespace devicesim
