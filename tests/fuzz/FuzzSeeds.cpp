// Writes the seed corpus of the fuzz targets, made by the program itself so that the seeds always hold
// what this build's files hold: vortisan_fuzz_seeds FOLDER writes one subfolder per target.
//   project_file    a new project, one with a label, a text box and a cable, one with an input data file
//                   feeding a data logger, and the example projects
//   legacy_objects  the owned objects of an old project, in the versions of LegacySeedVersions
//   project_stream  the object streams of the first two
//   channel_values  numbers, texts and malformed numbers for the input channels
//   text_helpers    lines, numbers, fields and Latin-1 texts
//   batch_file      batch files naming projects that open, that are damaged and that are missing
//   input_data      input data files (a first byte of settings, then the file's bytes)
//   catalog_file    a touchdown catalog of three records, and the same cut short
//   catalog_list    the "list.dat" the catalog manager writes for a folder of one catalog
//   polygon_file    polygon coordinate files with good lines, bad lines and polygons off the map
//   automation_calls a client's run (names, start, values and steps, done) and counts out of bounds
//   camera_image    a small map image as the camera writes it (baseline and progressive JPEG, and a
//                   bitmap file), the same as a PNG file, and a JPEG cut short
//   imported_image  a bitmap file image, an old image record of version 19, and (in project_file) a
//                   project holding a painted image
// The targets of FUZZ_SOURCE_SEEDED_TARGETS (tests/fuzz/CMakeLists.txt) keep all their seeds in
// tests/fuzz/seeds/<target>.
#include "FuzzSession.h"
#include "LegacyProjects.h"

#include "devices/TDataLogger.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TCatalogSpecifier.h"
#include "dispersion/TTouchdown.h"
#include "devices/TInputDataFile.h"
#include "core/ProgramExamples.h"
#include "project/ExampleProjects.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TTextBox.h"
#include "project/TProjectFile.h"
#include "mapobjects/Strings.h"
#include "platform/JpegImage.h"
#include "shapes/ImagePicture.h"
#include "shapes/TImportedImage.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

bool WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ProjectBytes(TProject& project)
{
    std::ostringstream out(std::ios::binary);
    WriteProjectToStream(project, out);
    return out.str();
}

std::string StreamBytes(TProject& project)
{
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    TProjectStream stream(&project, out);
    stream.WriteProject(MapObjectList().Items());
    return out.str();
}

// A label with three description lines, a text box and a cable from the first output that the text
// box's input takes.
void AddLabelTextBoxAndCable(TProject& project)
{
    auto* label = new TLocationLabel(&project, TPoint{120, 140});
    label->Description = {"first line", "second line", "Latin-1: \xc3\xa9t\xc3\xa9"};
    auto* box = new TTextBox(&project, TPoint{300, 200});
    box->Lines = {"a text box", "of two lines"};
    for (TDataChannel* input : box->GetDataBus().GetChannels())
        for (TMapObject* object : MapObjectList().Items())
            for (TDataChannel* output : object->GetDataBus().GetChannels())
                if (object != box && output->CanConnectTo(input) && output->ConnectTo(input))
                    return;
}

// An input data file of three columns whose columns feed a data logger (neither has a file).
void AddInputFileAndLogger(TProject& project)
{
    auto* input = new TInputDataFile(&project, TPoint{100, 100});
    input->SetChannelCount(3);
    auto* logger = new TDataLogger(&project, TPoint{200, 100});
    for (int c = 0; c < 3; ++c)
        logger->InsertColumn(c)->ConnectFrom(input->GetDataBus().GetChannel(c));
}

// A catalog file of three touchdowns for a neutral release at 1.5 m over Zo = 0.01 m.
std::string CatalogBytes(TCatalogSpecifier& catalog)
{
    catalog = TCatalogSpecifier("", CatalogFileName(100000.0, 1.5, 0.01, 'A', 'B', 1234, false), 50000, 0.5, 1.5, 0.01,
                                100000.0, 500.0, 0.0, 1.25, 2.5, 2.0, 0.5);
    const std::vector<TTouchdown> records{{0, 12.5f, -1.0f, 0.3f}, {1, 40.0f, 3.5f, 0.1f}, {1, 41.0f, 3.0f, 0.7f}};
    catalog.TouchdownCount = static_cast<int32_t>(records.size());
    std::vector<uint8_t> bytes;
    catalog.WriteHeader(bytes, false);
    const auto* first = reinterpret_cast<const uint8_t*>(records.data());
    bytes.insert(bytes.end(), first, first + records.size() * sizeof(TTouchdown));
    return std::string(bytes.begin(), bytes.end());
}

// The "list.dat" the catalog manager leaves in a folder that holds the catalog.
std::string CatalogListBytes()
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const std::string path = folder.path().toStdString() + "/";
    TCatalogSpecifier catalog;
    const std::string bytes = CatalogBytes(catalog);
    WriteFile(path + catalog.FileName, bytes);
    {
        TCatalogManager manager(path, "", true);
        manager.ScanCatalogFolders();
    }
    std::ifstream list(path + TCatalogManager::ListFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>());
}

// A picture of 3 x 2 pixels in three colours.
QImage SeedPicture()
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    picture.setPixel(0, 0, qRgb(0, 128, 128));
    picture.setPixel(2, 1, qRgb(0, 0, 255));
    return picture;
}

template <class T> void Append(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

bool WriteImageSeeds(const fs::path& root)
{
    const std::vector<uint8_t> file = EncodeBitmapFile(SeedPicture());
    const std::string bitmap(file.begin(), file.end());
    bool ok = WriteFile(root / "imported_image" / "bitmap", std::string(1, '\0') + bitmap);
    // The image's own part of an old record, as FuzzImportedImage puts it behind its base part.
    std::string record(1, '\1');
    record += static_cast<char>(19);
    Append(record, int32_t{3}); // image counter
    record.append(4, '\0'); // paint mode, free resize, drawing, resized
    Append(record, TPoint{0, 0});
    for (double v : {3.0, 2.0, 1.0, 0.0, 1.0, 0.0})
        Append(record, v);
    Append(record, TPoint{50, 60});
    Append(record, TRect{50, 60, 53, 62});
    Append(record, 0.0);
    record += bitmap;
    std::ostringstream name(std::ios::binary);
    WriteStreamString(name, "plan.bmp");
    record += name.str();
    Append(record, int32_t{1});
    Append(record, TPoint{1, 1});
    record += "V";
    Append(record, int32_t{0});
    record += "V";
    Append(record, int32_t{0});
    record += "V";
    ok = WriteFile(root / "imported_image" / "old-record", record) && ok;
    // A project with a painted image: the tagged reader and its nested picture.
    vortisan::fuzz::TFuzzSession session;
    TProject project(800, 600);
    const fs::path picture = root / "imported_image" / "picture.bmp.tmp";
    ok = WriteFile(picture, bitmap) && ok;
    auto* image = new TImportedImage(&project, picture.string(), TPoint{100, 100});
    fs::remove(picture);
    project.SetDrawingColor(QColor(0, 128, 128));
    image->FloodFill(TPoint{101, 100});
    return WriteFile(root / "project_file" / "imported-image.vsx", ProjectBytes(project)) && ok;
}

// The camera's files: JPEG as the project encodes map images, a bitmap file as it saves them (24 bits a
// pixel through Qt's writer), and files it never writes.
bool WriteCameraImageSeeds(const fs::path& folder)
{
    QImage picture(24, 10, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    for (int x = 2; x < 22; ++x)
        picture.setPixel(x, 4, qRgb(0, 0, 128));
    bool ok = true;
    for (const bool progressive : {false, true}) {
        std::string jpeg;
        ok = EncodeJpeg(picture, 50, progressive, jpeg).Ok &&
            WriteFile(folder / (progressive ? "progressive.jpg" : "baseline.jpg"), jpeg) && ok;
        if (!progressive)
            ok = WriteFile(folder / "cut-short.jpg", jpeg.substr(0, jpeg.size() / 2)) && ok;
    }
    for (const char* format : {"BMP", "PNG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ok = buffer.open(QIODevice::WriteOnly) && picture.convertToFormat(QImage::Format_RGB888).save(&buffer, format) &&
            WriteFile(folder / (std::string("map.") + format), bytes.toStdString()) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vortisan_fuzz_seeds FOLDER\n";
        return 1;
    }
    const fs::path root(argv[1]);
    for (const char* target : {"project_file", "legacy_objects", "project_stream", "channel_values", "text_helpers",
                               "batch_file", "input_data", "catalog_file", "catalog_list", "polygon_file",
                               "automation_calls", "imported_image", "camera_image"})
        fs::create_directories(root / target);
    bool ok = true;
    {
        vortisan::fuzz::TFuzzSession session;
        TProject project(800, 600);
        ok = WriteFile(root / "project_file" / "new-project.vsx", ProjectBytes(project)) && ok;
        ok = WriteFile(root / "project_stream" / "new-project.stream", StreamBytes(project)) && ok;
    }
    {
        vortisan::fuzz::TFuzzSession session;
        TProject project(800, 600);
        AddLabelTextBoxAndCable(project);
        ok = WriteFile(root / "project_file" / "label-text-box-cable.vsx", ProjectBytes(project)) && ok;
        ok = WriteFile(root / "project_stream" / "label-text-box-cable.stream", StreamBytes(project)) && ok;
    }
    {
        vortisan::fuzz::TFuzzSession session;
        TProject project(800, 600);
        AddInputFileAndLogger(project);
        ok = WriteFile(root / "project_file" / "input-file-logger.vsx", ProjectBytes(project)) && ok;
        ok = WriteFile(root / "project_stream" / "input-file-logger.stream", StreamBytes(project)) && ok;
    }
    for (int32_t version : vortisan::fuzz::LegacySeedVersions)
        ok = WriteFile(root / "legacy_objects" / ("owned-objects-version-" + std::to_string(version) + ".legacy"),
                       vortisan::fuzz::LegacyOwnedObjects(version).Input) &&
            ok;
    {
        vortisan::fuzz::TFuzzSession session;
        const fs::path examples = root / "examples";
        std::vector<std::string> written;
        std::string error;
        if (!WriteExampleProjects(examples.string(), written, error, ProgramExamples())) {
            std::cerr << "the example projects could not be written: " << error << "\n";
            ok = false;
        }
        for (const std::string& path : written) {
            const fs::path file(path);
            if (file.extension() == ".vsx" || file.extension() == ".vsp")
                fs::copy_file(file, root / "project_file" / ("example-" + file.filename().string()),
                              fs::copy_options::overwrite_existing);
        }
        fs::remove_all(examples);
    }
    const std::vector<std::pair<std::string, std::string>> channelValues{
        {"numbers",
         std::string("\x00") +
             "12.5\n\x01-3e2\n\x02+0.0001\n\x03"
             "1E5\n\x04-0\n"},
        {"texts",
         std::string("\x00") +
             "abc\n\x01\n\x02 12\n\x03"
             "1,5\n\x04\xe9t\xe9\n"},
        {"extremes",
         std::string("\x00") +
             "1e309\n\x01-1e-400\n\x02"
             "999999999999999999999\n\x03nan\n\x04inf\n"},
    };
    for (const auto& [name, bytes] : channelValues)
        ok = WriteFile(root / "channel_values" / name, bytes) && ok;
    const std::vector<std::pair<std::string, std::string>> texts{
        {"data-line", "12.5 3.0\t-1e5,7;A:B\r\n"},
        {"numbers", "+1.25E-3"},
        {"latin1",
         "caf\xe9 \xb0"
         "C \xff"},
        {"utf8", "caf\xc3\xa9 \xe2\x82\xac"},
        {"stored-string", std::string("\x06\x00\x00\x00hello\x00", 10)},
        {"path", "C:\\Data\\Site 1\\..\\input.dat"},
    };
    for (const auto& [name, bytes] : texts)
        ok = WriteFile(root / "text_helpers" / name, bytes) && ok;
    const std::vector<std::pair<std::string, std::string>> batches{
        {"good-broken-missing", "good.vsx\r\nbroken.vsx\r\nmissing.vsp\r\n"},
        {"bad-lines", "no project here\n\n   \ngood.vsx   \n" + std::string(300, 'x') + ".vsx\n"},
    };
    for (const auto& [name, bytes] : batches)
        ok = WriteFile(root / "batch_file" / name, bytes) && ok;
    // The first byte: header lines (bits 0-1), skip lines with missing data (2), key column 0 (3), a bar
    // as the only delimiter (4).
    const std::vector<std::pair<std::string, std::string>> inputFiles{
        {"header-and-lines", std::string("\x01") + "time,u,T\r\n1,2.5,20\r\n2,3.0,21\r\n\r\n3,-9999,22"},
        {"missing-and-short", std::string("\x04") + "1 -9999 3\n4 5\n6 7 8\n"},
        {"key-column", std::string("\x08") + "1,2,3\n0,2,3\n"},
        {"bars-and-nuls",
         std::string("\x10") +
             std::string("a|b|c\n1|\0|3\n\x1A"
                         "4|5|6\n",
                         19)},
        {"long-line", std::string("\x00") + std::string(3001, '7') + "\n1 2 3\n"},
    };
    for (const auto& [name, bytes] : inputFiles)
        ok = WriteFile(root / "input_data" / name, bytes) && ok;
    {
        vortisan::fuzz::TFuzzSession session;
        TCatalogSpecifier catalog;
        const std::string bytes = CatalogBytes(catalog);
        ok = WriteFile(root / "catalog_file" / "three-touchdowns.tdc", bytes) && ok;
        ok = WriteFile(root / "catalog_file" / "cut-short.tdc", bytes.substr(0, bytes.size() - 5)) && ok;
        const std::string list = CatalogListBytes();
        ok = !list.empty() && WriteFile(root / "catalog_list" / "one-catalog.dat", list) && ok;
    }
    const std::vector<std::pair<std::string, std::string>> polygons{
        {"two-polygons", "10 10\n50 10\n50 40\n*\n100,100\n150;120\n130:160\n"},
        {"bad-and-outside", "1 2\nabc\n3\n*\n-5000 -5000\n-6000 -5000\n-6000 -6000\n*\n\t7\t8\r\n"},
        {"long-line", std::string(2000, '9') + " 1\n5 5\n"},
    };
    for (const auto& [name, bytes] : polygons)
        ok = WriteFile(root / "polygon_file" / name, bytes) && ok;
    // One line per call: the call (0 Cancel ... 10 Start, as '!' + call), the index byte, the text.
    const auto call = [](int code, int index, const std::string& text = {}) {
        return std::string(1, static_cast<char>('!' + code)) + static_cast<char>(index) + text + "\n";
    };
    const std::string run = call(6, 0, "u") + call(6, 1, "v") + call(10, 0) + call(7, 0, "1.5") + call(7, 1, "2.5") +
        call(8, 0) + call(9, 0) + call(7, 0, "3") + call(8, 0) + call(8, 0) + call(1, 0) + call(3, 0) + call(4, 1);
    const std::string counts = call(5, 1) + call(5, 127) + call(5, -1) + call(5, 125) + call(4, -1) +
        call(7, -128, "x") + call(0, 0) + call(1, 0) + call(2, 0);
    ok = WriteImageSeeds(root) && ok;
    ok = WriteCameraImageSeeds(root / "camera_image") && ok;
    ok = WriteFile(root / "automation_calls" / "client-run", run) && ok;
    ok = WriteFile(root / "automation_calls" / "counts", counts) && ok;
    return ok ? 0 : 1;
}
