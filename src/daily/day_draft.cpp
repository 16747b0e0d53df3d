#include "daily/day_draft.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "store/database.h"
#include "core/texts.h"

namespace {

QJsonValue amountValue(const Amount& a) {
    return a ? QJsonValue(*a) : QJsonValue(QJsonValue::Null);
}

Amount amountOf(const QJsonValue& v) {
    return v.isDouble() ? Amount(v.toDouble()) : Amount();
}

}  // namespace

DayDraft::DayDraft(const Database& db) : path_(db.engine().draftPath()) {}

void DayDraft::write(const Content& content) const {
    QJsonArray rows;
    for (const auto& [id, d] : content.days)
        rows.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("unt"), d.unt},
                                {QStringLiteral("price"), amountValue(d.price)},
                                {QStringLiteral("workload"), amountValue(d.workload)},
                                {QStringLiteral("wage"), amountValue(d.wage)}});
    const QJsonObject root{{QStringLiteral("day"), texts::edDate(content.day)},
                           {QStringLiteral("rows"), rows}};
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.commit();
}

std::optional<DayDraft::Content> DayDraft::read() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(file.read(1 << 24)).object();
    Content c;
    c.day = texts::fromEdDate(root.value(QStringLiteral("day")).toString());
    if (!c.day.isValid()) return std::nullopt;
    for (const QJsonValue& v : root.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        c.days.push_back(
            {o.value(QStringLiteral("id")).toInt(),
             DayValues{o.value(QStringLiteral("unt")).toString(), amountOf(o.value(QStringLiteral("price"))),
                       amountOf(o.value(QStringLiteral("workload"))),
                       amountOf(o.value(QStringLiteral("wage")))}});
    }
    if (c.days.isEmpty()) return std::nullopt;
    return c;
}

void DayDraft::remove() const {
    QFile::remove(path_);
}
