/*
 * Holds the parameters of a touchdown catalog and moves them between memory and the binary file,
 * which is a header followed by raw touchdown records. Two header layouts are understood, but only
 * the newer one is written. Reading a file runs from its bytes through the header reader to a
 * check of the touchdown count against the file length, and only then to the records, so a damaged
 * count never decides how much memory is taken. Matching compares a stored catalog with a
 * requested one, parameters first and the disk last. The PG class is derived from other fields and
 * has to be derived again after a header is read.
 */
#include "dispersion/TCatalogSpecifier.h"

#include "atmosphere/StabilityClasses.h"
#include "dispersion/StreamSeeds.h"
#include "dispersion/TLSClassState.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

static_assert(std::endian::native == std::endian::little, "catalog files are read and written in place");

namespace {

// Goes through memcpy because the header fields are not aligned: in the newer layout the particle
// count starts at byte 1 and the doubles at byte 5, where a plain pointer cast would be undefined
// behaviour.
template <class T> void Put(uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}
template <class T> T Get(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Delphi-style rounding of a format picture: halves away from zero.
std::string Digits(double value, int width)
{
    // The width is only a minimum: 7.2 with width 3 gives "007", while 12345 with width 3 keeps
    // all its digits.
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(std::llround(value)));
    return text;
}

// The count is tested for its sign first, since a negative one would turn into a huge unsigned
// number. The product is formed in 64 bits, so even the largest int32 count cannot wrap round to a
// length that happens to fit.
bool NewLayoutFits(int32_t count, uint64_t length)
{
    return count >= 0 && length == TCatalogSpecifier::HeaderSize + TCatalogSpecifier::RecordSize * uint64_t(count);
}

bool OldLayoutFits(int32_t count, uint64_t length)
{
    return count >= 0 && length == TCatalogSpecifier::OldHeaderSize + TCatalogSpecifier::RecordSize * uint64_t(count);
}

} // namespace

TCatalogSpecifier::TCatalogSpecifier(const TCatalogSpecifier& source)
{
    *this = source;
}

TCatalogSpecifier& TCatalogSpecifier::operator=(const TCatalogSpecifier& source)
{
    if (this != &source) {
        NewFormat = source.NewFormat;
        ParticleCount = source.ParticleCount;
        TimeScaleRatio = source.TimeScaleRatio;
        Zc = source.Zc;
        Zo = source.Zo;
        MOLength = source.MOLength;
        TrackingDistance = source.TrackingDistance;
        ExtentValue = source.ExtentValue;
        SigmaU = source.SigmaU;
        SigmaV = source.SigmaV;
        SigmaWn = source.SigmaWn;
        SecondRatio = source.SecondRatio;
        TouchdownCount = source.TouchdownCount;
        Size = source.Size;
        PGClass = source.PGClass;
        Folder = source.Folder;
        FileName = source.FileName;
        RecordsChecksum = source.RecordsChecksum;
    }
    // A mark for deletion belongs to one object and is never copied. It is cleared even on
    // self-assignment, so assigning to a marked catalog always unmarks it.
    MarkedForDeletion = false;
    return *this;
}

TCatalogSpecifier::TCatalogSpecifier(std::string folder, std::string fileName, int32_t particleCount,
                                     double timeScaleRatio, double zc, double zo, double moLength,
                                     double trackingDistance, double extentValue, double sigmaWn, double sigmaU,
                                     double sigmaV, double secondRatio)
    : ParticleCount(particleCount), TimeScaleRatio(timeScaleRatio), Zc(zc), Zo(zo), MOLength(moLength),
      TrackingDistance(trackingDistance), ExtentValue(extentValue), SigmaU(sigmaU), SigmaV(sigmaV), SigmaWn(sigmaWn),
      SecondRatio(secondRatio), Folder(std::move(folder)), FileName(std::move(fileName))
{
    // Runs in the body because it needs MOLength and Zo already set. TouchdownCount is not a
    // parameter and keeps its default until it is set elsewhere.
    DerivePGClass();
}

// Joins folder and name as they are, so the folder must end with its separator. When the file
// cannot be opened the result is a default specifier without folder or name. The length is not
// checked here: a file too short for its header still gets its folder and name, with the
// parameters left at their defaults.
TCatalogSpecifier TCatalogSpecifier::FromFile(const std::string& folder, const std::string& fileName, bool* found)
{
    TCatalogSpecifier specifier;
    std::ifstream file(folder + fileName, std::ios::binary);
    if (found != nullptr)
        *found = static_cast<bool>(file);
    if (!file)
        return specifier;
    std::array<uint8_t, HeaderSize> bytes{};
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    specifier.ReadHeader(std::span<const uint8_t>(bytes.data(), static_cast<std::size_t>(file.gcount())));
    specifier.Folder = folder;
    specifier.FileName = fileName;
    specifier.DerivePGClass();
    return specifier;
}

// Always produces the newer layout, whatever NewFormat says, so a catalog read from an older file
// is written with the sigmas and ratio that ReadHeader filled in. The order of the ten doubles
// must stay that of ReadHeader: value i lies at byte 5 + 8i, so SigmaU (i = 6) is at byte 53.
std::array<uint8_t, TCatalogSpecifier::HeaderSize> TCatalogSpecifier::HeaderBytes() const
{
    std::array<uint8_t, HeaderSize> b{};
    b[0] = FormatMarker;
    Put(&b[1], ParticleCount);
    const double values[10] = {TimeScaleRatio, Zc,     Zo,     MOLength, TrackingDistance,
                               ExtentValue,    SigmaU, SigmaV, SigmaWn,  SecondRatio};
    for (std::size_t i = 0; i < 10; ++i)
        Put(&b[5 + 8 * i], values[i]);
    Put(&b[CountOffset], TouchdownCount);
    return b;
}

void TCatalogSpecifier::WriteHeader(std::vector<uint8_t>& out, bool withName) const
{
    if (withName) {
        uint8_t length[4];
        // The stored length counts the closing NUL: "a.tdc" is written as 6, followed by its five
        // characters and the zero byte.
        Put(length, static_cast<int32_t>(FileName.size() + 1));
        out.insert(out.end(), length, length + 4);
        out.insert(out.end(), FileName.begin(), FileName.end());
        out.push_back(0);
    }
    const auto header = HeaderBytes();
    out.insert(out.end(), header.begin(), header.end());
}

// Returns the bytes used, or 0 when there are too few. In that case NewFormat may already have
// changed while the other fields keep their old values. Folder, FileName and PGClass are not
// touched, so the caller must see to them.
std::size_t TCatalogSpecifier::ReadHeader(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    NewFormat = bytes[0] == FormatMarker;
    const std::size_t size = NewFormat ? HeaderSize : OldHeaderSize;
    if (bytes.size() < size)
        return 0;
    // Skipping the marker lets both layouts share the offsets of the particle count and the first
    // six doubles; they part only at offset 52, where the older one already has its touchdown
    // count.
    const uint8_t* p = bytes.data() + (NewFormat ? 1 : 0);
    ParticleCount = Get<int32_t>(p);
    double* const fields[6] = {&TimeScaleRatio, &Zc, &Zo, &MOLength, &TrackingDistance, &ExtentValue};
    for (std::size_t i = 0; i < 6; ++i)
        *fields[i] = Get<double>(p + 4 + 8 * i);
    if (NewFormat) {
        SigmaU = Get<double>(p + 52);
        SigmaV = Get<double>(p + 60);
        SigmaWn = Get<double>(p + 68);
        SecondRatio = Get<double>(p + 76);
        TouchdownCount = Get<int32_t>(p + 84);
    } else {
        // The older layout does not store these four values. The two sigmas are computed from
        // MOLength, which therefore has to be read before this point.
        SigmaU = OldLayoutSigmaU(MOLength);
        SigmaV = OldLayoutSigmaV(MOLength);
        SigmaWn = 1.25;
        SecondRatio = 0.5;
        TouchdownCount = Get<int32_t>(p + 52);
    }
    return size;
}

// Expects the beginning of the file in `start` and the length of the whole file in `fileLength`.
// The order of the tests decides which status a file with several defects gets.
TCatalogFileStatus TCatalogSpecifier::ReadAndCheckHeader(std::span<const uint8_t> start, uint64_t fileLength)
{
    const std::size_t size = ReadHeader(start);
    if (NewFormat && !(size != 0 && NewLayoutFits(TouchdownCount, fileLength)) && start.size() >= OldHeaderSize) {
        // An older file whose particle count starts with the byte 255: its length tells.
        TCatalogSpecifier old;
        std::vector<uint8_t> shifted(start.begin(), start.end());
        shifted[0] = 0; // any byte but the marker selects the older layout
        old.ReadHeader(shifted);
        // The true particle count is taken from the untouched bytes, because the copy had its
        // first byte overwritten to force the older layout.
        old.ParticleCount = Get<int32_t>(start.data());
        if (OldLayoutFits(old.TouchdownCount, fileLength)) {
            old.Folder = Folder;
            old.FileName = FileName;
            *this = old;
        }
    }
    if (size == 0 && NewFormat)
        return TCatalogFileStatus::ShortHeader;
    const double values[10] = {TimeScaleRatio, Zc,     Zo,     MOLength, TrackingDistance,
                               ExtentValue,    SigmaU, SigmaV, SigmaWn,  SecondRatio};
    for (double v : values)
        if (!std::isfinite(v))
            return TCatalogFileStatus::BadHeader;
    if (ParticleCount < 0 || TouchdownCount < 0)
        return TCatalogFileStatus::BadHeader;
    // Comes before the test for zero touchdowns, so a file that is just a header with count 0 is
    // told as empty and not as a wrong length.
    if (!(NewFormat ? NewLayoutFits(TouchdownCount, fileLength) : OldLayoutFits(TouchdownCount, fileLength)))
        return TCatalogFileStatus::LengthMismatch;
    if (TouchdownCount == 0)
        return TCatalogFileStatus::NoTouchdowns;
    return TCatalogFileStatus::Valid;
}

// This object is the stored catalog and `q` the request. A catalog may be better than asked (more
// particles, longer tracking distance, larger extent, smaller time scale ratio) but not worse; the
// other values must lie within relative tolerances. The tests are written as negated comparisons
// so that a NaN on either side refuses the match.
bool TCatalogSpecifier::ParametersMatch(const TCatalogSpecifier& q, const TCatalogTolerances& t) const
{
    if (!(ParticleCount >= q.ParticleCount))
        return false;
    if (!(TimeScaleRatio <= q.TimeScaleRatio))
        return false;
    if (!(TrackingDistance >= q.TrackingDistance))
        return false;
    if (!(ExtentValue >= q.ExtentValue))
        return false;
    // With a requested Zc of 2.0 and a stored 2.1 the deviation is 0.05, which passes a tolerance
    // of 0.1. The test for a positive request keeps the division meaningful.
    if (!(q.Zc > 0.0) || !(std::fabs((Zc - q.Zc) / q.Zc) <= t.Zc))
        return false;
    if (!(q.Zo > 0.0) || !(std::fabs(Zo - q.Zo) / q.Zo <= t.Zo))
        return false;
    if (!(std::fabs(SigmaU - q.SigmaU) / q.SigmaU <= t.SigmaU))
        return false;
    if (!(std::fabs(SigmaV - q.SigmaV) / q.SigmaV <= t.SigmaV))
        return false;
    if (!(std::fabs(SigmaWn - q.SigmaWn) / q.SigmaWn <= t.SigmaW))
        return false;
    if (!(std::fabs(SecondRatio - q.SecondRatio) / q.SecondRatio <= t.SecondRatio))
        return false;
    if (q.MOLength == 0.0)
        return false;
    const double limit = LSClassState().NeutralMOLengthLimit;
    // A request of -50 against a stored -45 gives |1 - 0.9| = 0.1. Opposite signs give more than
    // 1, so a tolerance below 1 never mixes stable and unstable catalogs.
    if (std::fabs(q.MOLength) < limit)
        return std::fabs(1.0 - MOLength / q.MOLength) <= t.L;
    // From the limit upwards the request counts as neutral, and a stored catalog at or beyond the
    // limit serves it whatever its sign or exact length.
    return std::fabs(MOLength) >= limit;
}

bool TCatalogSpecifier::Matches(const TCatalogSpecifier& required, const TCatalogTolerances& tolerances) const
{
    if (!ParametersMatch(required, tolerances))
        return false;
    // The error_code overload makes an unreachable path a plain mismatch instead of an exception.
    std::error_code error;
    const std::string path = GetFileName();
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string TCatalogSpecifier::GetFileName() const
{
    return Folder.empty() || FileName.empty() ? std::string() : Folder + FileName;
}

void TCatalogSpecifier::SetDefaults()
{
    *this = TCatalogSpecifier();
}

void TCatalogSpecifier::DerivePGClass()
{
    PGClass = PGClassFromMOLength(MOLength, Zo);
}

// For -100 the power term is 25^(2/3), about 8.55, and the result sqrt(6.25 + 2.99), about 3.04.
// Zero and positive lengths take the first branch, which also avoids a division by zero, and give
// 2.5.
double OldLayoutSigmaU(double moLength)
{
    const double q = moLength >= 0.0 ? 0.0 : std::pow(-1000.0 / (0.4 * moLength), 0.66666667);
    return std::sqrt(6.25 + 0.35 * q);
}

double OldLayoutSigmaV(double moLength)
{
    const double q = moLength >= 0.0 ? 0.0 : std::pow(-1000.0 / (0.4 * moLength), 0.66666667);
    return std::sqrt(4.0 + 0.35 * q);
}

// For example -35.4, 1.5, 0.01, 'A', 'B' and tick 1234567 give "uL35Z150o1000AB34567.tdc". The
// tick's last five digits are not zero-padded, and a length of exactly 0 is named with "uL".
std::string CatalogFileName(double moLength, double zc, double zo, char first, char second, uint32_t tick,
                            bool precalculated)
{
    std::string name = moLength > 0.0 ? "sL" : "uL";
    name += std::fabs(moLength) >= 1000.0 ? std::string("Inf") : Digits(std::fabs(moLength), 1);
    name += 'Z';
    name += Digits(100.0 * zc, 3);
    name += 'o';
    name += Digits(100000.0 * zo, 4);
    name += first;
    name += second;
    name += std::to_string(tick % 100000u);
    if (precalculated)
        name += "p";
    return name + ".tdc";
}

// Passing the result for earlier records as `hash` continues the check over the next ones, so
// records handled in blocks get the same value as in one piece.
uint64_t CatalogRecordsChecksum(std::span<const TTouchdown> records, uint64_t hash)
{
    static_assert(sizeof(TTouchdown) == TCatalogSpecifier::RecordSize, "records are read and written in place");
    return Fnv1a64(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(records.data()), records.size_bytes()),
                   hash);
}

// With null `records` only the header is checked and `checksum` stays unset. A header that fails
// leaves `records` as it was, whereas a failure among the records empties it.
TCatalogFileStatus ReadCatalogFile(const std::string& path, TCatalogSpecifier& header, std::vector<TTouchdown>* records,
                                   uint64_t* checksum)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return TCatalogFileStatus::Missing;
    const auto end = file.tellg();
    if (end < 0)
        return TCatalogFileStatus::Missing;
    const auto length = static_cast<uint64_t>(end);
    file.seekg(0);
    std::array<uint8_t, TCatalogSpecifier::HeaderSize> bytes{};
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const TCatalogFileStatus status = header.ReadAndCheckHeader(
        std::span<const uint8_t>(bytes.data(), static_cast<std::size_t>(file.gcount())), length);
    if (status != TCatalogFileStatus::Valid || records == nullptr)
        return status;

    // The length agrees with the count, so the count is bounded by what is really on disc.
    records->resize(static_cast<std::size_t>(header.TouchdownCount));
    // Reading the header of a very small catalog may have run into the end of the file; without
    // clearing that state the seek and the read below would fail.
    file.clear();
    file.seekg(static_cast<std::streamoff>(header.FileHeaderSize()));
    file.read(reinterpret_cast<char*>(records->data()),
              static_cast<std::streamsize>(records->size() * TCatalogSpecifier::RecordSize));
    if (static_cast<std::size_t>(file.gcount()) != records->size() * TCatalogSpecifier::RecordSize) {
        records->clear();
        return TCatalogFileStatus::LengthMismatch;
    }
    for (const TTouchdown& record : *records)
        if (!std::isfinite(record.X) || !std::isfinite(record.Y) || !std::isfinite(record.W0) || !(record.W0 > 0.0f)) {
            records->clear();
            return TCatalogFileStatus::BadRecord;
        }
    if (checksum != nullptr)
        *checksum = CatalogRecordsChecksum(*records);
    return TCatalogFileStatus::Valid;
}

std::string CatalogFileStatusText(TCatalogFileStatus status)
{
    switch (status) {
    case TCatalogFileStatus::Valid: return {};
    case TCatalogFileStatus::Missing: return "the file cannot be opened.";
    case TCatalogFileStatus::ShortHeader: return "the file is shorter than a catalog header.";
    case TCatalogFileStatus::BadHeader: return "the catalog header holds values that are not valid.";
    case TCatalogFileStatus::LengthMismatch:
        return "the file length does not fit its touchdown count (an interrupted or foreign file).";
    case TCatalogFileStatus::NoTouchdowns: return "the catalog holds no touchdowns.";
    case TCatalogFileStatus::BadRecord: return "a touchdown record is not valid.";
    case TCatalogFileStatus::NotAsListed:
        return "its header differs from its entry in the catalog list (another catalog under the listed name).";
    case TCatalogFileStatus::NotAsRequired: return "its parameters are not those the model asked for.";
    case TCatalogFileStatus::RecordsChanged:
        return "its touchdown records differ from those the catalog list recorded (a damaged or replaced file).";
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets the
    // compiler warn when a new status has no text.
    return {};
}
