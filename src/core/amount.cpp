/*
 * Turns typed text into amounts and amounts into display text. The number reading itself is left
 * to texts::readAmount; text it does not accept comes back as an AmountError that quotes what was
 * typed.
 */
#include "core/amount.h"

#include "core/texts.h"

namespace {

AmountError notANumber(const QString& typed) {
    return AmountError(QStringLiteral("“%1”不是有效的数字").arg(typed));
}

}  // namespace

Amount parseAmount(const QString& typed) {
    if (typed.isEmpty()) return {};
    // Refused beforehand, because readAmount would take a lone point as 0.
    if (typed != QLatin1String(".")) {
        if (auto v = texts::readAmount(typed)) return *v;
    }
    throw notANumber(typed);
}

double parseSignedAmount(const QString& typed) {
    QString text = typed.trimmed();
    if (text.isEmpty()) throw AmountError(QStringLiteral("请输入金额。"));
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    bool digit = false;
    for (QChar c : text) digit = digit || c.isDigit();
    // readAmount takes "" and "." as 0; a box that holds no digit holds no amount.
    const std::optional<double> value = digit ? texts::readAmount(text) : std::nullopt;
    if (!value) throw notANumber(typed);
    // "-5" gives -5, while "-0" gives plain 0, so no negative zero gets out.
    return negative && *value != 0 ? -*value : *value;
}

QString amountText(const Amount& value) {
    return !value || *value == 0 ? QString() : texts::generalNumber(*value);
}
