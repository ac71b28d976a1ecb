// What the package readers share: the zip archive's members by name, a part
// that is no well-formed XML refused, and numbers taken from their text.
#include <QXmlStreamReader>
#include <charconv>
#include <map>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include "reader/workbook.h"

namespace pv::reader {

struct Package::Zip {
    explicit Zip(const QByteArray& data)
        : stream(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())), zip(&stream)
    {
    }
    orcus::zip_archive_stream_blob stream;
    orcus::zip_archive zip;
    std::map<QString, std::string> names;   // in lower case
};

Package::Package(const QByteArray& data) : d_(std::make_unique<Zip>(data))
{
    try {
        d_->zip.load();
        for (size_t i = 0, n = d_->zip.get_file_entry_count(); i < n; ++i) {
            const std::string_view name = d_->zip.get_file_entry_name(i);
            d_->names.emplace(QString::fromUtf8(name.data(), qsizetype(name.size())).toLower(), std::string(name));
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw Refused(QStringLiteral("it is damaged (%1)").arg(QString::fromLocal8Bit(e.what())));
    }
}

Package::~Package() = default;

std::optional<QByteArray> Package::read(const QString& part) const
{
    const auto it = d_->names.find(part.toLower());
    if (it == d_->names.end())
        return std::nullopt;
    std::vector<unsigned char> buf;
    try {
        if (!d_->zip.read_file_entry(it->second, buf))
            throw Refused(QStringLiteral("it is damaged (its part %1 cannot be read)").arg(part));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const Refused&) {
        throw;
    } catch (const std::exception& e) {
        throw Refused(QStringLiteral("it is damaged (its part %1: %2)").arg(part, QString::fromLocal8Bit(e.what())));
    }
    // The library ends what it read with a NUL of its own.
    if (!buf.empty() && buf.back() == 0)
        buf.pop_back();
    return QByteArray(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size()));
}

void refuseIfDamaged(const QXmlStreamReader& x, const QString& part)
{
    if (x.hasError())
        throw Refused(QStringLiteral("it is damaged (%1: %2)").arg(part, x.errorString()));
}

namespace {

// Digits of a decimal without leading or trailing zeros, and the power of
// ten of its first digit: equal for equal numbers however they are written.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool operator==(const Decimal&) const = default;
};

std::optional<Decimal> decimalOf(std::string_view s)
{
    Decimal d;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        d.negative = s[i++] == '-';
    int pointAt = -1, count = 0, firstAt = -1;
    for (; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch == '.' && pointAt < 0) {
            pointAt = count;
        } else if (ch >= '0' && ch <= '9') {
            if (ch != '0' && firstAt < 0)
                firstAt = count;
            if (firstAt >= 0)
                d.digits += ch;
            ++count;
        } else {
            break;
        }
    }
    if (count == 0)
        return std::nullopt;
    long exp = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        const auto [end, ec] = std::from_chars(s.data() + i + 1 + (i + 1 < s.size() && s[i + 1] == '+'), s.data() + s.size(), exp);
        if (ec != std::errc() || end != s.data() + s.size() || exp > 100000 || exp < -100000)
            return std::nullopt;
        i = s.size();
    }
    if (i != s.size())
        return std::nullopt;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        return Decimal{};   // zero, whatever its sign
    d.exponent = int((pointAt < 0 ? count : pointAt) - firstAt - 1 + exp);
    return d;
}

} // namespace

// The number a cell's text holds, when a double holds exactly that number;
// the reason otherwise.
std::optional<double> exactNumber(const QString& text, QString* reason)
{
    const std::string s = text.trimmed().toStdString();
    const std::optional<Decimal> written = decimalOf(s);
    double d = 0;
    const char* begin = s.data() + (!s.empty() && s[0] == '+');
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), d);
    if (!written || ec != std::errc() || end != s.data() + s.size()) {
        *reason = QStringLiteral("holds \"%1\", which is no number").arg(text.left(40));
        return std::nullopt;
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    if (decimalOf(std::string_view(buf, size_t(r.ptr - buf))) != written) {
        *reason = QStringLiteral("holds the number %1, which has more digits than can be read exactly").arg(text.left(40));
        return std::nullopt;
    }
    return d;
}


} // namespace pv::reader
