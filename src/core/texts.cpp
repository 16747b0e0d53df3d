#include "core/texts.h"

#include <charconv>
#include <cmath>
#include <cstdlib>


namespace texts {

namespace {

// The value rounded to 15 significant digits, as sign, digit string and decimal exponent:
// value = 0.d1d2d3... * 10^point, with trailing zeros of the digits dropped. Zero gives empty digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;
};

Decimal decompose(double value) {
    Decimal d;
    if (value == 0 || !std::isfinite(value)) return d;
    char buf[40];
    // d.dddddddddddddde±XX: 15 significant digits. to_chars, because a settlement formats thousands of
    // cells and snprintf is several times slower.
    *std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14).ptr = '\0';
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') d.digits.push_back(*p);
    d.point = std::atoi(p + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Writes the digits as plain decimal text with the point at `point`, no exponent.
std::string plain(const std::string& digits, int point) {
    std::string out;
    if (point <= 0) {
        out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    }
    return out;
}

}  // namespace

QString generalNumber(double value) {
    Decimal d = decompose(value);
    if (d.digits.empty()) return QStringLiteral("0");
    return QString::fromLatin1((d.negative ? "-" : "") + plain(d.digits, d.point));
}

QString money(double value) {
    Decimal d = decompose(value);
    // Keep the digits down to the hundredths, then round on the first digit dropped.
    const int keep = d.point + 2;
    std::string cents;  // the value times 100, as a whole number
    if (keep > 0) {
        cents = d.digits.substr(0, std::min<size_t>(d.digits.size(), static_cast<size_t>(keep)));
        if (cents.size() < static_cast<size_t>(keep))
            cents.append(static_cast<size_t>(keep) - cents.size(), '0');
    }
    const bool roundUp = keep >= 0 && static_cast<size_t>(keep) < d.digits.size() &&
                         d.digits[static_cast<size_t>(keep)] >= '5';
    if (roundUp) {
        int i = static_cast<int>(cents.size()) - 1;
        for (; i >= 0 && cents[static_cast<size_t>(i)] == '9'; --i) cents[static_cast<size_t>(i)] = '0';
        if (i < 0)
            cents.insert(cents.begin(), '1');
        else
            ++cents[static_cast<size_t>(i)];
    }
    while (cents.size() > 1 && cents.front() == '0') cents.erase(cents.begin());
    if (cents.size() < 3) cents.insert(0, 3 - cents.size(), '0');
    const bool zero = cents.find_first_not_of('0') == std::string::npos;
    std::string out = cents.substr(0, cents.size() - 2) + "." + cents.substr(cents.size() - 2);
    return QString::fromLatin1((d.negative && !zero ? "-" : "") + out);
}

QString groupedMoney(double value) {
    QString plain = money(value);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative) plain.remove(0, 1);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    for (qsizetype i = point - 3; i > 0; i -= 3) plain.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + plain : plain;
}

QString shortDate(const QDate& date) {
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString edDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate fromEdDate(const QString& text) {
    return QDate::fromString(text.left(10), Qt::ISODate);
}

int ord(const QDate& date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

std::optional<double> readAmount(const QString& typed) {
    // "0" + text must be digits with at most one point; the prefix makes "" and ".5" valid.
    const QString text = QLatin1Char('0') + typed;
    bool seenPoint = false;
    for (QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (seenPoint) return std::nullopt;
            seenPoint = true;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace texts
