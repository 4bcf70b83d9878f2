// ombtool sprite dump FILE: the sprites of a sprite file as text, read with
// the engine's checked readers (the kind from the letter after the last
// "."), converting nothing.
// ombtool sprite convert FILE 555|565: rewrites the file in that pixel
// format in place, by way of a converted copy beside it.
// ombtool sprite png FILE INDEX OUT: writes image INDEX of a sprite file
// (.s16 such as a photograph, .c16 such as a body part, or tile INDEX of a
// .blk background) as the PNG file OUT, for viewers that do not read the
// engine's formats.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"
#include "common/LittleEndian.h"
#include "display/Bitmap.h"
#include "display/DisplayEngine.h"
#include "display/MemoryMappedFile.h"
#include "display/SpriteFileFormat.h"
#include "platform/DurableFiles.h"
#include "tools/ombtool/DemoData.h"
#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/PngWriter.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

static int RunSprite(const std::vector<std::string>& args);
static const Subcommand kSprite{"sprite", "sprite dump FILE | sprite convert FILE 555|565 | sprite png FILE INDEX OUT",
                                RunSprite};
static SubcommandRegistrar spriteCommand(kSprite);

namespace {

// The demo game's catalogue, for the readers' error texts.
void LoadDemoCatalogue() {
    theCatalogue().Clear();
    try {
        theCatalogue().ReadDirectory(DemoCatalogueDirectory(), "en");
    } catch (const BasicException&) {
    }
}

// A sprite file mapped and checked whole; the error text when refused.
struct CheckedFile {
    MemoryMappedFile file;
    SpriteFileKind kind = SpriteFileKind::Unknown;
    std::string error;
};

// The reader's text for a refused file.
std::string RefusalText(const std::string& path, const SpriteFileVerdict& verdict) {
    const std::array<FormatArg, 1> args{FormatArg(path)};
    switch (verdict.result) {
    case SpriteFileCheck::OldRunLengthFormat: return OldRunLengthFormatText(path);
    case SpriteFileCheck::PlainFlaggedRunLength:
        return ErrorMessageHandler::FormatCatalogueText("gallery_error", galleryErrorPlainMarkedCompressed, args);
    default:
        return ErrorMessageHandler::FormatCatalogueText("display_engine", displayEngineSpriteFileNotLoaded, args) +
               "\n" + verdict.reason;
    }
}

// Maps the file; wholeFile checks every sprite, otherwise only the file's
// headers are checked here (a run-length sprite's lines are checked when it
// is read, as the engine's galleries check them).
void OpenChecked(const std::string& path, CheckedFile& checked, bool wholeFile = true) {
    try {
        ReadInputFile(path, FileKind::Sprite);
    } catch (const InputFileError& e) {
        checked.error = e.what();
        return;
    }
    checked.kind = SpriteFileKindOf(path);
    if (checked.kind == SpriteFileKind::Unknown) {
        checked.error = path + " is not a sprite file: its name does not end in .s16, .c16 or .blk";
        return;
    }
    try {
        checked.file.Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
    } catch (const BasicException& e) {
        checked.error = e.message();
        return;
    }
    const std::uint8_t* data = checked.file.GetData();
    const std::size_t size = checked.file.GetSize();
    SpriteFileVerdict verdict;
    if (wholeFile || checked.kind != SpriteFileKind::RunLength)
        verdict = CheckSpriteFile(checked.kind, data, size);
    else if (size >= 4 && !(GetU32(data) & kSpriteFlagRunLength))
        verdict = {SpriteFileCheck::OldRunLengthFormat, ""};
    else
        verdict = CheckRunLengthHeaders(data, size);
    if (!verdict.IsUsable())
        checked.error = RefusalText(path, verdict);
}

void AppendPixelRows(std::string& out, const std::uint16_t* pixels, int width, int height) {
    char word[8];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::snprintf(word, sizeof word, x ? " %04x" : "%04x", pixels[static_cast<std::size_t>(y) * width + x]);
            out += word;
        }
        out += '\n';
    }
}

// One image of a sprite file as plain pixels (0 where transparent).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;
};

// The run-length sprites of the file, each unpacked.
std::vector<Image> ReadRunLength(const MemoryMappedFile& file, int count) {
    std::vector<Image> images;
    std::size_t header = kPlainHeaderSize;
    for (int i = 0; i < count; ++i) {
        images.push_back({GetU16(file.GetData() + header + 4), GetU16(file.GetData() + header + 6),
                          DecodeRunLengthSprite(file.GetData(), header)});
        header += RunLengthHeaderSize(static_cast<std::uint16_t>(images.back().height));
    }
    return images;
}

// Plain sprites or tiles from the cursor.
std::vector<Image> ReadPlain(MemoryMappedFile& file, int count) {
    std::vector<Bitmap> sprites(static_cast<std::size_t>(count));
    for (Bitmap& sprite : sprites)
        sprite.ReadHeaderFromMappedFile(file);
    std::vector<Image> images;
    for (Bitmap& sprite : sprites) {
        sprite.AttachToMappedFile(file);
        const std::size_t size = static_cast<std::size_t>(sprite.GetWidth()) * sprite.GetHeight();
        images.push_back({sprite.GetWidth(), sprite.GetHeight(),
                          std::vector<std::uint16_t>(sprite.GetPixels(), sprite.GetPixels() + size)});
    }
    return images;
}

void DumpImages(const std::vector<Image>& images, std::string& out) {
    for (std::size_t i = 0; i < images.size(); ++i) {
        out +=
            std::to_string(i) + " " + std::to_string(images[i].width) + "x" + std::to_string(images[i].height) + "\n";
        AppendPixelRows(out, images[i].pixels.data(), images[i].width, images[i].height);
    }
}

int DumpSprite(const std::string& path) {
    CheckedFile checked;
    OpenChecked(path, checked);
    if (!checked.error.empty()) {
        std::fprintf(stderr, "%s\n", checked.error.c_str());
        return kReportedError;
    }
    MemoryMappedFile& file = checked.file;
    const std::uint32_t flags = file.ReadU32();
    const char* format = PixelFormatOfFlags(flags) == kPixelFormat565 ? "565" : "555";
    std::string out;
    switch (checked.kind) {
    case SpriteFileKind::Plain: {
        const int count = file.ReadU16();
        out = std::string("s16 ") + format + " " + std::to_string(count) + "\n";
        DumpImages(ReadPlain(file, count), out);
        break;
    }
    case SpriteFileKind::Tiles: {
        const int columns = file.ReadU16(), rows = file.ReadU16(), count = file.ReadU16();
        out = std::string("blk ") + format + " " + std::to_string(count) + " " + std::to_string(columns) + " " +
              std::to_string(rows) + "\n";
        DumpImages(ReadPlain(file, count), out);
        break;
    }
    default: {
        const int count = file.ReadU16();
        out = std::string("c16 ") + format + " " + std::to_string(count) + "\n";
        DumpImages(ReadRunLength(checked.file, count), out);
        break;
    }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kOk;
}

int Convert(const std::string& path, const std::string& formatName) {
    int format = 0;
    if (formatName == "555")
        format = kPixelFormat555;
    else if (formatName == "565")
        format = kPixelFormat565;
    else
        return UsageError(kSprite);
    {
        CheckedFile checked;
        OpenChecked(path, checked);
        if (!checked.error.empty()) {
            std::fprintf(stderr, "%s\n", checked.error.c_str());
            return kReportedError;
        }
    }
    if (!theDisplayEngine().ConvertSpriteFile(path, format)) {
        std::fprintf(stderr, "%s could not be converted\n", path.c_str());
        return kReportedError;
    }
    return kOk;
}

// 8-bit channels of a 555 or 565 pixel, each stretched to 0-255.
void AppendRgb(std::vector<std::uint8_t>& rgb, std::uint16_t pixel, int format) {
    const bool is565 = format == kPixelFormat565;
    const int red = is565 ? pixel >> 11 : (pixel >> 10) & 0x1F;
    const int green = is565 ? (pixel >> 5) & 0x3F : (pixel >> 5) & 0x1F;
    const int blue = pixel & 0x1F;
    const int greenMax = is565 ? 0x3F : 0x1F;
    rgb.push_back(static_cast<std::uint8_t>(red * 255 / 0x1F));
    rgb.push_back(static_cast<std::uint8_t>(green * 255 / greenMax));
    rgb.push_back(static_cast<std::uint8_t>(blue * 255 / 0x1F));
}

// Image index of a file opened for it: only that image is checked (for a
// run-length file, whose other sprites' lines are not read) and unpacked.
// False, with the reason in error, when its lines are refused.
bool ReadOneImage(CheckedFile& checked, const std::string& path, int count, std::size_t index, Image& image,
                  std::string& error) {
    const std::uint8_t* data = checked.file.GetData();
    if (checked.kind == SpriteFileKind::RunLength) {
        const std::size_t header = RunLengthHeaderAt(data, index);
        const SpriteFileVerdict verdict = CheckRunLengthSprite(data, checked.file.GetSize(), header, index);
        if (!verdict.IsUsable()) {
            error = RefusalText(path, verdict);
            return false;
        }
        image = {GetU16(data + header + 4), GetU16(data + header + 6), DecodeRunLengthSprite(data, header)};
        return true;
    }
    // Plain sprites and tiles lie one after another after the headers.
    const std::size_t headers = checked.kind == SpriteFileKind::Tiles ? kTileFileHeaderSize : kPlainHeaderSize;
    std::size_t at = headers + static_cast<std::size_t>(count) * kSpriteHeaderSize;
    for (std::size_t i = 0; i <= index; ++i) {
        const std::uint8_t* header = data + headers + i * kSpriteHeaderSize;
        image.width = GetU16(header + 4);
        image.height = GetU16(header + 6);
        if (i < index)
            at += static_cast<std::size_t>(image.width) * image.height * 2;
    }
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = GetU16(data + at + 2 * i);
    return true;
}

int WritePng(const std::string& path, const std::string& indexText, const std::string& outPath) {
    CheckedFile checked;
    OpenChecked(path, checked, false);
    if (!checked.error.empty()) {
        std::fprintf(stderr, "%s\n", checked.error.c_str());
        return kReportedError;
    }
    MemoryMappedFile& file = checked.file;
    const int format = PixelFormatOfFlags(file.ReadU32());
    if (checked.kind == SpriteFileKind::Tiles) {
        file.ReadU16();  // columns
        file.ReadU16();  // rows
    }
    const int count = file.ReadU16();
    char* end = nullptr;
    const long index = std::strtol(indexText.c_str(), &end, 10);
    if (indexText.empty() || *end != '\0' || index < 0 || index >= count) {
        std::fprintf(stderr, "%s has no image %s: it has %d\n", path.c_str(), indexText.c_str(), count);
        return kReportedError;
    }
    Image image;
    std::string error;
    if (!ReadOneImage(checked, path, count, static_cast<std::size_t>(index), image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kReportedError;
    }
    const int width = image.width, height = image.height;
    if (width == 0 || height == 0) {
        std::fprintf(stderr, "image %ld of %s is empty\n", index, path.c_str());
        return kReportedError;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    const std::uint16_t* pixels = image.pixels.data();
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
        AppendRgb(rgb, pixels[i], format);
    const std::string png = MakePng(width, height, rgb);
    std::string whyNot = "the image could not be compressed";
    if (png.empty() || !platform::WriteFileReplacingOrSay(outPath, png, whyNot)) {
        std::fprintf(stderr, "%s could not be written: %s\n", outPath.c_str(), whyNot.c_str());
        return kReportedError;
    }
    return kOk;
}

}  // namespace

static int RunSprite(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "dump") {
        LoadDemoCatalogue();
        return DumpSprite(args[1]);
    }
    if (args.size() == 3 && args[0] == "convert") {
        LoadDemoCatalogue();
        return Convert(args[1], args[2]);
    }
    if (args.size() == 4 && args[0] == "png") {
        LoadDemoCatalogue();
        return WritePng(args[1], args[2], args[3]);
    }
    return UsageError(kSprite);
}

}  // namespace ombtool
