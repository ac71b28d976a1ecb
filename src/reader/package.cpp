// What the package readers share: the zip archive's members by name, a part
// that is no well-formed XML refused, and numbers taken from their text.
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <map>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include "reader/workbook.h"

namespace pv::reader {

// The blob stream is declared before the archive, so it is constructed first; the archive is given
// its address.
struct Package::Zip {
    explicit Zip(const QByteArray& data)
        : stream(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())), zip(&stream)
    {
    }
    orcus::zip_archive_stream_blob stream;
    orcus::zip_archive zip;
    // Maps each member name in lower case to its stored spelling, so read finds a part whatever
    // its case. Of names differing only in case, the first is kept.
    std::map<QString, std::string> names;   // in lower case
};

Package::Package(const QByteArray& data) : d_(std::make_unique<Zip>(data))
{
    // Running out of memory is passed on unchanged; any other library error becomes a refusal
    // saying the file is damaged.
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

// An absent part is nullopt, so callers can tell it from a present part that cannot be read, which
// is refused.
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

std::optional<double> cellNumber(const QString& text, QString* reason)
{
    const std::string s = text.trimmed().toStdString();
    double d = 0;
    // A leading '+' is stepped over because from_chars takes none, and the whole trimmed text must
    // be consumed. "12abc" and "" are no numbers, "1e400" is out of range, and "inf" parses but is
    // refused as not finite.
    const char* begin = s.data() + (!s.empty() && s[0] == '+');
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), d);
    const bool whole = !s.empty() && end == s.data() + s.size();
    if (whole && ec == std::errc::result_out_of_range) {
        *reason = QStringLiteral("holds the number %1, which is out of range").arg(text.left(40));
        return std::nullopt;
    }
    if (!whole || ec != std::errc() || !std::isfinite(d)) {
        *reason = QStringLiteral("holds \"%1\", which is no number").arg(text.left(40));
        return std::nullopt;
    }
    return d;
}

double shownNumber(double d)
{
    if (!std::isfinite(d))
        return d;
    if (d == 0)
        return 0.0;   // a negative zero shows as 0
    char buf[32];
    // Rounds to shownDigits significant digits by printing in scientific form and reading that
    // back. With any count up to 16, 0.30000000000000004 comes back as 0.3.
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, shownDigits - 1);
    double shown = d;
    std::from_chars(buf, r.ptr, shown);
    return shown;
}

} // namespace pv::reader
