/*
 * Reads and writes the SSH profile list under one Defaults key through a single shared codec, and
 * rebuilds what it can of a record that did not read. load and save both hand the same codec to
 * the storedrecords helpers, so a profile is read and written by one set of rules; partialProfile
 * reads the kept text of an unreadable record by hand.
 */
#include "ssh/SSHProfileStore.h"

#include "platform/Defaults.h"

#include <QJsonObject>

namespace sshprofiles {

const RecordCodec<SSHProfile>& codec() {
    // Built on the first call and shared afterwards: the reader passes only a JSON object on to
    // SSHProfile::fromJson, the writer emits compact JSON, and the list names the six members with
    // the JSON type each is stored as.
    static const RecordCodec<SSHProfile> codec{
        [](const QJsonValue& value) -> std::optional<SSHProfile> {
            if (!value.isObject()) return std::nullopt;
            return SSHProfile::fromJson(value.toObject());
        },
        [](const SSHProfile& profile) { return jsontext::compact(profile.toJson()); },
        {{QStringLiteral("id"), QJsonValue::String},
         {QStringLiteral("label"), QJsonValue::String},
         {QStringLiteral("user"), QJsonValue::String},
         {QStringLiteral("host"), QJsonValue::String},
         {QStringLiteral("port"), QJsonValue::Double},
         {QStringLiteral("keyFile"), QJsonValue::String}},
    };
    return codec;
}

QList<StoredProfile> load(Defaults& defaults) {
    return storedrecords::read(
        storedrecords::parts(defaults, kSSHProfilesKey, storedrecords::Shape::arrayInText), codec());
}

void save(Defaults& defaults, const QList<StoredProfile>& profiles) {
    defaults.setValue(kSSHProfilesKey, QString::fromUtf8(storedrecords::write(profiles, codec())));
}

SSHProfile partialProfile(const StoredProfile& record) {
    if (record.value) return *record.value;
    SSHProfile profile;
    const std::optional<QJsonValue> value = jsontext::parse(record.text);
    // Text that is not JSON, or is JSON but not an object, gives a default profile with every
    // string member empty.
    if (!value || !value->isObject()) return profile;
    const QJsonObject object = value->toObject();
    for (auto [key, field] :
         {std::pair{"id", &profile.id}, std::pair{"label", &profile.label}, std::pair{"user", &profile.user},
          std::pair{"host", &profile.host}, std::pair{"keyFile", &profile.keyFile}}) {
        const QJsonValue member = object.value(QLatin1String(key));
        if (member.isString()) *field = member.toString();
    }
    // Only a port the loader would take; anything else shows as the default.
    if (const std::optional<qint64> port = SSHProfile::portFromJson(object.value(QLatin1String("port"))))
        profile.port = *port;
    return profile;
}

} // namespace sshprofiles
