#pragma once
// The identity of a touchdown catalog: its parameters, their byte form in a ".tdc" file and in
// "list.dat", and when a stored catalog may stand in for a required one.
//
// The ".tdc" file (little-endian, packed): uint8 255 (the format marker); int32 particle count; doubles
// time-scale ratio, Zc, Zo, L, tracking distance, extent value, sigma_u/u*, sigma_v/u*, sigma_w_n/u*,
// second ratio r; int32 touchdown count N at offset 85; then N 16-byte records from offset 89. The
// older layout has no marker and stops the header after the extent value: count at 52, records at 56.
#include "dispersion/TTouchdown.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The tolerances of a catalog match, all relative.
struct TCatalogTolerances
{
    double Zc = 0.05;
    double Zo = 0.05;
    double L = 0.1;
    double SigmaW = 0.05;
    double SigmaU = 0.1;
    double SigmaV = 0.1;
    double SecondRatio = 0.05;
};

// What a check of a catalog file found. Anything but Valid names why the file cannot be used.
enum class TCatalogFileStatus : uint8_t
{
    Valid,
    Missing, // the file cannot be opened
    ShortHeader, // shorter than its header
    BadHeader, // a count below 0 or a parameter that is not a finite number
    LengthMismatch, // the length is not header + 16 x touchdown count (an interrupted or foreign file)
    NoTouchdowns, // complete, but without a touchdown
    BadRecord, // a record that is not finite or has w0 <= 0
    // What a catalog about to be used is compared with:
    NotAsListed, // its header differs from its entry in the catalog list
    NotAsRequired, // its parameters do not serve what the model asked for
    RecordsChanged // its records differ from the check the catalog list keeps of them
};

class TCatalogSpecifier
{
public:
    static constexpr std::size_t HeaderSize = 89;
    static constexpr std::size_t CountOffset = 85;
    static constexpr std::size_t OldHeaderSize = 56;
    static constexpr std::size_t OldCountOffset = 52;
    static constexpr std::size_t RecordSize = 16;
    static constexpr uint8_t FormatMarker = 255;
    // Bytes of the header that identify the catalog (everything before the touchdown count).
    static constexpr std::size_t IdentitySize = CountOffset;

    TCatalogSpecifier() = default;
    // Copies every field and both names, and clears the deletion mark.
    TCatalogSpecifier(const TCatalogSpecifier& source);
    TCatalogSpecifier& operator=(const TCatalogSpecifier& source);
    // The catalog-creation windows' parameter form: counts and size 0, PG class derived.
    TCatalogSpecifier(std::string folder, std::string fileName, int32_t particleCount, double timeScaleRatio, double zc,
                      double zo, double moLength, double trackingDistance, double extentValue, double sigmaWn,
                      double sigmaU, double sigmaV, double secondRatio);
    // The header of the file folder + fileName. Found tells whether the file exists; when it does not, the
    // specifier keeps its defaults and both names stay empty.
    static TCatalogSpecifier FromFile(const std::string& folder, const std::string& fileName, bool* found = nullptr);

    // The marked header, offsets 0 to 88, with the touchdown count this object holds now.
    std::array<uint8_t, HeaderSize> HeaderBytes() const;
    // When withName: the file name as int32 (characters + 1), the characters and a NUL; then the header.
    void WriteHeader(std::vector<uint8_t>& out, bool withName) const;
    // Reads a header in either layout from the start of `bytes` and returns its size (89 or 56), or 0 when
    // `bytes` is too short. The older layout's sigma ratios and r are derived from L.
    std::size_t ReadHeader(std::span<const uint8_t> bytes);
    // Reads the header of a file of `fileLength` bytes and checks it against the length. A first byte of 255
    // marks the new layout; an older file whose particle count happens to begin with that byte is told apart
    // by its length.
    TCatalogFileStatus ReadAndCheckHeader(std::span<const uint8_t> start, uint64_t fileLength);

    // Whether this stored catalog may serve for `required` (every test, then the file's existence).
    bool Matches(const TCatalogSpecifier& required, const TCatalogTolerances& tolerances) const;
    // Matches without the test for the file (the parameter tests alone).
    bool ParametersMatch(const TCatalogSpecifier& required, const TCatalogTolerances& tolerances) const;

    // Folder followed by file name when both are set, else empty.
    std::string GetFileName() const;
    void SetDefaults();
    void DerivePGClass();
    // Size of the header this catalog's file has (89, or 56 in the older layout).
    std::size_t FileHeaderSize() const { return NewFormat ? HeaderSize : OldHeaderSize; }

    bool NewFormat = true;
    bool MarkedForDeletion = false;
    int32_t ParticleCount = 0;
    double TimeScaleRatio = 0.0;
    double Zc = 0.0;
    double Zo = 0.0;
    double MOLength = 0.0;
    double TrackingDistance = 0.0;
    double ExtentValue = 0.0;
    double SigmaU = 2.5;
    double SigmaV = 2.0;
    double SigmaWn = 1.25;
    double SecondRatio = 0.5;
    int32_t TouchdownCount = 0;
    int32_t Size = 0; // KB
    uint8_t PGClass = 3;
    std::string Folder; // with its trailing '/'
    std::string FileName; // with its extension ".tdc"
    // The check of the catalog's records (CatalogRecordsChecksum), when it is known: from its generation,
    // from "list.dat", or from the first time it was read.
    std::optional<uint64_t> RecordsChecksum;
};

// The sigma ratios of a file in the older layout: for L < 0 q = (-1000/(0.4 L))^0.66666667, else 0;
// sigma_u/u* = sqrt(6.25 + 0.35 q), sigma_v/u* = sqrt(4.0 + 0.35 q).
double OldLayoutSigmaU(double moLength);
double OldLayoutSigmaV(double moLength);

// A catalog's file name: "sL" (L > 0) or "uL"; "Inf" when |L| >= 1000, else |L| rounded; "Z" and 100 Zc
// to three digits; "o" and 100000 Zo to four digits; the two letters; the tick; "p" when made with the
// precalculated table; ".tdc".
std::string CatalogFileName(double moLength, double zc, double zo, char first, char second, uint32_t tick,
                            bool precalculated);

// The check of a catalog's records: 64-bit FNV-1a of their bytes as the file holds them (the header is
// compared field by field instead), continued from `hash` for records that come in blocks.
uint64_t CatalogRecordsChecksum(std::span<const TTouchdown> records, uint64_t hash = 14695981039346656037ull);

// Reads and checks a whole catalog file: the header against the file's length, then every record (finite,
// w0 > 0). `records` may be null to check the header and length only. Nothing is allocated before the
// length has been found to agree with the count. With `checksum`, the records' check for a valid file.
TCatalogFileStatus ReadCatalogFile(const std::string& path, TCatalogSpecifier& header, std::vector<TTouchdown>* records,
                                   uint64_t* checksum = nullptr);
// The text of a status, for the messages that drop a catalog ("" for Valid).
std::string CatalogFileStatusText(TCatalogFileStatus status);
