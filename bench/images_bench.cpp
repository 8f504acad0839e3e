// The image layer against the libraries other tools write and read with: our deflate beside
// libdeflate and zlib, our PNG encoders beside libpng, the OpenEXR and TIFF writers beside
// OpenEXR and libtiff, decoding beside a direct libpng read, and the cached texture paths. Our
// cases run at 1 thread and at all threads (argument 0); the single-threaded peers run once.
// Every case allocates what it returns or fills on each call, as ours must: a fresh page costs a
// fault, which on a virtual machine is more than the bytes written into it.
#include "images/Texture.h"
#include "images/compressedPng.h"
#include "images/decodeImage.h"
#include "images/loadTexture.h"
#include "images/sampleEncodings.h"
#include "images/textureHash.h"
#include "images/writeExr.h"
#include "images/writePng.h"
#include "images/writeTiff.h"
#include "images/zlibCompress.h"
#include "strands/parallelFor.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfRgbaFile.h>
#include <ImfThreading.h>
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace velloran {
namespace {

// Times compression, PNG, OpenEXR and TIFF writing, PNG reading and texture lookups on generated
// pictures, with peer libraries on the same data. The pictures are built once in function-local
// statics, fetched before the timed loops, and files go to one scratch folder that lasts until
// exit. Cases that change the process-wide thread count set it before their loop and put it back
// to 0 after it, so a case without a thread argument does not inherit a limit. Encoders report
// their throughput by input bytes, along with the output size and its ratio to the input.
constexpr int32_t mapSize = 4096;
// 64 MiB, the same as the card map's 4096 * 4096 * 4 bytes, so the two deflate inputs differ in
// content and not in length.
constexpr std::size_t randomSize = std::size_t(64) << 20;

// Wall time is used since work on other threads would not show in the main thread's CPU time.
void threadArgs(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(0)->UseRealTime(); }

// A card map: strips of hair over an empty background, colour gradients along them and a little
// noise, alpha where a strip covers. Built once.
const std::vector<uint8_t>& cardMap() {
    static const std::vector<uint8_t> map = [] {
        // Zero-filled, so pixels skipped below stay fully transparent black and form long runs of
        // equal bytes.
        std::vector<uint8_t> bytes(std::size_t(mapSize) * mapSize * 4);
        uint32_t noise = 12345;
        for (int32_t y = 0; y < mapSize; ++y)
            for (int32_t x = 0; x < mapSize; ++x) {
                uint8_t* p = bytes.data() + (std::size_t(y) * mapSize + x) * 4;
                // Advanced before the coverage test, so a pixel's noise depends on its position
                // alone and changing the strip pattern leaves the noise elsewhere as it was. The
                // unsigned product wraps by definition.
                noise = noise * 1664525u + 1013904223u;
                const int strip = x / 256;
                const int inStrip = x % 256;
                // Within a 256-pixel strip, columns 21 to 235 can be covered, six of every nine.
                // The pattern slides by one column every 8 rows and by seven from strip to strip.
                // At y = 16, x = 300 gives (44 + 2 + 7) % 9 = 8 and stays empty, while x = 301
                // gives 0 and is covered.
                const bool covered =
                    inStrip > 20 && inStrip < 236 && ((inStrip + (y >> 3) + strip * 7) % 9) < 6;
                if (!covered)
                    continue;
                // Taken from the high bits, since the low bits of such a generator repeat after
                // short periods. The result is 0 to 7.
                const int jitter = static_cast<int>((noise >> 24) & 7);
                // None of the colour sums can wrap in a byte: the largest are 90 + 127 + 7 = 224
                // here, 60 + 63 + 45 = 168 and 40 + 29 = 69 below.
                p[0] = static_cast<uint8_t>(90 + (y >> 5) + jitter);
                p[1] = static_cast<uint8_t>(60 + (y >> 6) + strip * 3);
                p[2] = static_cast<uint8_t>(40 + inStrip / 8);
                // Alpha rises across the strip from 141 at column 21 and is held at 255 from
                // column 135 on.
                p[3] = static_cast<uint8_t>(std::min(255, 120 + inStrip));
            }
        return bytes;
    }();
    return map;
}

// The card map scaled to 0 to 1, four times as large in memory as the bytes. The file writers
// below take this as their source.
const std::vector<float>& cardMapFloats() {
    static const std::vector<float> floats = [] {
        const std::vector<uint8_t>& bytes = cardMap();
        std::vector<float> out(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out[i] = static_cast<float>(bytes[i]) / 255.0f;
        return out;
    }();
    return floats;
}

const std::vector<uint8_t>& randomInput() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out(randomSize);
        // The state must not be zero, as shifts and exclusive-ors would then keep it at zero
        // forever. A fixed start gives the same bytes in every run.
        uint64_t state = 88172645463325252ull;
        for (uint8_t& b : out) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            b = static_cast<uint8_t>(state >> 32);
        }
        return out;
    }();
    return bytes;
}

// Builds just the input that is asked for, on its first use. The reference stays valid for the
// whole run because both are statics.
const std::vector<uint8_t>& deflateInput(int64_t which) {
    return which == 0 ? cardMap() : randomInput();
}

const char* inputName(int64_t which) { return which == 0 ? "map" : "random"; }

// The ratio is output over input, so smaller is tighter. For the file writers the input is counted
// as 32-bit floats, so the uncompressed 8-bit TIFFs come out near 0.25 without any compression.
void reportSize(benchmark::State& state, std::size_t input, std::size_t output) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input));
    state.counters["size"] = static_cast<double>(output);
    state.counters["ratio"] = static_cast<double>(output) / static_cast<double>(input);
}

// The files the write and read benchmarks make, in a folder of the process's own that goes at
// exit, so that no run leaves its pictures in the temporary folder.
const std::filesystem::path& scratchFolder() {
    static const struct Folder {
        // The process id keeps two runs at the same time from sharing, or deleting, each other's
        // files.
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("velloran-images-bench-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            // Selects the overload that reports failure instead of throwing; an exception leaving
            // this destructor would end the process during exit.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

std::string scratchPath(const char* name) { return (scratchFolder() / name).string(); }

// ---- deflate ----

void BM_ZlibCompress(benchmark::State& state) {
    const std::vector<uint8_t>& input = deflateInput(state.range(0));
    state.SetLabel(inputName(state.range(0)));
    // The second argument is the thread count here; the first chooses the input.
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> out = zlibCompress(input);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    setThreadCount(0);
    reportSize(state, input.size(), size);
}

void BM_LibdeflateZlib(benchmark::State& state) {
    const std::vector<uint8_t>& input = deflateInput(state.range(0));
    // The second argument of this case is a compression level, not a thread count.
    state.SetLabel(inputName(state.range(0)) + std::string(" level ") +
                   std::to_string(state.range(1)));
    // One compressor serves all passes, so its allocation is not timed, while the output buffer is
    // allocated anew in each pass.
    libdeflate_compressor* compressor =
        libdeflate_alloc_compressor(static_cast<int>(state.range(1)));
    // The worst-case size, so even random bytes that do not shrink fit in the buffer.
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, input.size());
    std::size_t size = 0;
    for (auto _ : state) {
        // Plain new leaves the bytes unset, so no time goes into clearing a buffer that is about
        // to be overwritten.
        const std::unique_ptr<uint8_t[]> out(new uint8_t[bound]);
        size = libdeflate_zlib_compress(compressor, input.data(), input.size(), out.get(), bound);
        benchmark::DoNotOptimize(out.get());
    }
    libdeflate_free_compressor(compressor);
    reportSize(state, input.size(), size);
}

void BM_ZlibCompress2Level1(benchmark::State& state) {
    const std::vector<uint8_t>& input = deflateInput(state.range(0));
    state.SetLabel(inputName(state.range(0)));
    const uLong bound = compressBound(static_cast<uLong>(input.size()));
    std::size_t size = 0;
    for (auto _ : state) {
        const std::unique_ptr<uint8_t[]> out(new uint8_t[bound]);
        // compress2 reads this as the buffer's capacity and overwrites it with the compressed
        // length, so it has to be set again in each pass; otherwise the next call would see the
        // last result's size as its room.
        uLongf length = bound;
        compress2(out.get(), &length, input.data(), static_cast<uLong>(input.size()), 1);
        size = length;
        benchmark::DoNotOptimize(out.get());
    }
    reportSize(state, input.size(), size);
}

// ---- PNG encoding ----

void BM_CompressedPng(benchmark::State& state) {
    const std::vector<uint8_t>& map = cardMap();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> png = compressedPng(mapSize, mapSize, 4, map);
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    setThreadCount(0);
    reportSize(state, map.size(), size);
}

// Takes no thread argument, so it is registered once and leaves the thread count alone.
void BM_StoredPng(benchmark::State& state) {
    const std::vector<uint8_t>& map = cardMap();
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> png = writePng(mapSize, mapSize, 4, map);
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    reportSize(state, map.size(), size);
}

// The write callback libpng calls with successive pieces of the file. The io pointer is the vector
// that libpngEncode registers, which must therefore outlive the png struct.
void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng in memory with its default adaptive filters, at a zlib level.
std::vector<uint8_t> libpngEncode(const std::vector<uint8_t>& rgba, int level) {
    std::vector<uint8_t> out;
    // Room for half the raw size. Level 0 output is larger than the raw pixels, so there the
    // vector has to grow, and that copying is part of the time.
    out.reserve(rgba.size() / 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so it must be set before the calls
    // below. A jump arrives with a nonzero value and becomes an exception.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("libpng failed");
    png_set_write_fn(png, &out, appendToVector, nullptr);
    png_set_compression_level(png, level);
    // Filters exist to make rows compress better, so with stored data they would only add work.
    if (level == 0)
        png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, mapSize, mapSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The header is written here, so the level, the filter and the image layout must be set before
    // it. The rows then have to follow from top to bottom.
    png_write_info(png, info);
    for (int32_t y = 0; y < mapSize; ++y)
        png_write_row(png, rgba.data() + std::size_t(y) * mapSize * 4);
    // Finishes the compressed stream and adds the closing chunk; until then the vector does not
    // hold a complete PNG.
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void BM_LibpngEncode(benchmark::State& state) {
    const std::vector<uint8_t>& map = cardMap();
    const int level = static_cast<int>(state.range(0));
    state.SetLabel("zlib level " + std::to_string(level));
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> png = libpngEncode(map, level);
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    reportSize(state, map.size(), size);
}

// ---- decoding ----

const std::string& mapPngFile() {
    // Encodes and writes the map once, and the decoding cases share the file. Both fetch the path
    // before their loop, so the encoding is never timed.
    static const std::string path = [] {
        const std::string p = scratchPath("map.png");
        const std::vector<uint8_t> png = compressedPng(mapSize, mapSize, 4, cardMap());
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the path is handed out.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        return p;
    }();
    return path;
}

void BM_DecodeImage(benchmark::State& state) {
    const std::string& path = mapPngFile();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const std::unique_ptr<Texture::Image> image = decodeImage(path);
        benchmark::DoNotOptimize(image->pixels.data());
    }
    setThreadCount(0);
    // Throughput counts the decoded 64 MiB, not the smaller file, and BM_LibpngRead does the same,
    // so the two rates can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cardMap().size()));
}

void BM_LibpngRead(benchmark::State& state) {
    const std::string& path = mapPngFile();
    std::vector<png_bytep> rows(mapSize);
    for (auto _ : state) {
        const std::unique_ptr<uint8_t[]> rgba(new uint8_t[cardMap().size()]);
        // The pixel buffer is new in each pass, so the row pointers must be set again, though the
        // vector holding them is reused.
        for (int32_t y = 0; y < mapSize; ++y)
            rows[y] = rgba.get() + std::size_t(y) * mapSize * 4;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)))
            throw std::runtime_error("libpng failed");
        png_init_io(png, file);
        // The header has to be read before the pixels. No transform is requested, so rows arrive
        // as stored, and the 4 bytes per pixel set aside above fit because the file holds 8-bit
        // RGBA.
        png_read_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        benchmark::DoNotOptimize(rgba.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cardMap().size()));
}

// ---- OpenEXR and TIFF ----

int openExrThreads(int64_t threads) {
    // OpenEXR takes 0 as no worker threads, with the work done by the caller. This turns round the
    // argument used here, where 1 is serial and 0 means all. If the hardware count is unknown it
    // is 0 as well, and OpenEXR then runs serially.
    return threads == 1 ? 0 : static_cast<int>(std::thread::hardware_concurrency());
}

void BM_WriteExr(benchmark::State& state) {
    const int32_t bits = static_cast<int32_t>(state.range(0));
    // The bit depth is the first argument and the thread count the second.
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    const std::string path = scratchPath("ours.exr");
    for (auto _ : state)
        writeExr(path, bits, mapSize, mapSize, 4, cardMapFloats());
    setThreadCount(0);
    state.SetLabel(bits == 16 ? "half" : "float");
    // Every pass overwrites the same path, so the size is that of the last file. The input counts
    // as floats in both modes, so half output would already have a ratio near 0.5 uncompressed.
    reportSize(state, cardMapFloats().size() * 4, std::filesystem::file_size(path));
}

void BM_OpenExrRgbaHalf(benchmark::State& state) {
    // Must come before the file is opened, as the file takes the global count as its default when
    // constructed.
    Imf::setGlobalThreadCount(openExrThreads(state.range(0)));
    const std::string path = scratchPath("peer-half.exr");
    const std::vector<float>& floats = cardMapFloats();
    const std::size_t count = std::size_t(mapSize) * mapSize;
    for (auto _ : state) {
        // The conversion from float to half is done inside the loop because our writer also starts
        // from floats.
        const std::unique_ptr<Imf::Rgba[]> pixels(new Imf::Rgba[count]);
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] =
                Imf::Rgba(floats[4 * i], floats[4 * i + 1], floats[4 * i + 2], floats[4 * i + 3]);
        Imf::RgbaOutputFile file(path.c_str(), mapSize, mapSize, Imf::WRITE_RGBA, 1,
                                 Imath::V2f(0, 0), 1, Imf::INCREASING_Y, Imf::ZIP_COMPRESSION);
        // These strides count pixels, not bytes as in the Slice of BM_OpenExrFloat.
        file.setFrameBuffer(pixels.get(), 1, mapSize);
        file.writePixels(mapSize);
    }
    Imf::setGlobalThreadCount(0);
    reportSize(state, floats.size() * 4, std::filesystem::file_size(path));
}

void BM_OpenExrFloat(benchmark::State& state) {
    Imf::setGlobalThreadCount(openExrThreads(state.range(0)));
    const std::string path = scratchPath("peer-float.exr");
    const std::vector<float>& floats = cardMapFloats();
    for (auto _ : state) {
        // The header and file are built in each pass, and the file is closed by its destructor at
        // the end of the pass, so closing it is timed too.
        Imf::Header header(mapSize, mapSize);
        header.compression() = Imf::ZIP_COMPRESSION;
        Imf::FrameBuffer frame;
        const char* names[] = {"R", "G", "B", "A"};
        for (int c = 0; c < 4; ++c) {
            header.channels().insert(names[c], Imf::Channel(Imf::FLOAT));
            // Each channel reads the interleaved floats in place: its base is shifted by c floats,
            // with strides of 16 bytes to the next pixel and 65,536 to the next row. G at pixel
            // (2, 1) is read at 4 + 32 + 65,536 bytes. The cast drops const because Slice takes a
            // plain pointer; writing a file only reads through it.
            frame.insert(names[c], Imf::Slice(Imf::FLOAT, (char*)(floats.data() + c),
                                              4 * sizeof(float), 4 * sizeof(float) * mapSize));
        }
        Imf::OutputFile file(path.c_str(), header);
        file.setFrameBuffer(frame);
        file.writePixels(mapSize);
    }
    Imf::setGlobalThreadCount(0);
    reportSize(state, floats.size() * 4, std::filesystem::file_size(path));
}

void BM_WriteTiff(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const std::string path = scratchPath("ours.tif");
    for (auto _ : state)
        writeTiff(path, 8, mapSize, mapSize, 4, cardMapFloats());
    setThreadCount(0);
    reportSize(state, cardMapFloats().size() * 4, std::filesystem::file_size(path));
}

// libtiff uncompressed, one strip, from the same float samples quantised as we quantise.
void BM_LibtiffWrite(benchmark::State& state) {
    const std::string path = scratchPath("peer.tif");
    const std::vector<float>& floats = cardMapFloats();
    for (auto _ : state) {
        // The quantising and its buffer belong to the timed pass, as writeTiff is also given
        // floats.
        const std::unique_ptr<uint8_t[]> bytes(new uint8_t[floats.size()]);
        for (std::size_t i = 0; i < floats.size(); ++i)
            bytes[i] = toUnorm8(floats[i]);
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, mapSize);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, mapSize);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // As many rows per strip as the image has makes the whole picture strip 0, so the single
        // strip write below covers all of it.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, mapSize);
        // RGB accounts for three of the four samples, so the fourth must be declared; here it is
        // alpha that the colours are not multiplied by.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        TIFFWriteEncodedStrip(tiff, 0, bytes.get(), static_cast<tmsize_t>(floats.size()));
        // Closing writes the directory and flushes the file, so it belongs in the timing and must
        // precede the file_size call.
        TIFFClose(tiff);
    }
    reportSize(state, floats.size() * 4, std::filesystem::file_size(path));
}

// ---- textures ----

const std::string& texturePngFile() {
    static const std::string path = [] {
        const std::string p = scratchPath("texture.png");
        // A row of 2048 steps of 7 is a multiple of 256, so without the i / 2048 term all rows
        // would be equal. With it each row is one brighter, modulo 256: pixel (1, 1) is 7 + 1 = 8.
        std::vector<uint8_t> grey(std::size_t(2048) * 2048);
        for (std::size_t i = 0; i < grey.size(); ++i)
            grey[i] = static_cast<uint8_t>(i * 7 + i / 2048);
        writePngFile(p, 2048, 2048, 1, grey);
        return p;
    }();
    return path;
}

void BM_LoadTextureCached(benchmark::State& state) {
    const std::string& path = texturePngFile();
    // The first load is done here, so the timed calls are repeats for a path that has already been
    // loaded.
    loadTexture(path);
    const bool scoped = state.range(0) != 0;
    state.SetLabel(scoped ? "inside a scope" : "no scope");
    // Allocated by hand because just one of the two cases needs it, and it must live across the
    // whole loop. Deleting the null pointer of the other case does nothing.
    const TextureHashScope* scope = scoped ? new TextureHashScope : nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(loadTexture(path).get());
    delete scope;
}

void BM_TextureSample(benchmark::State& state) {
    const std::shared_ptr<const Texture> texture = loadTexture(texturePngFile());
    constexpr std::size_t samples = 10000000;
    constexpr std::size_t grain = 65536;
    const std::size_t threads = static_cast<std::size_t>(state.range(0));
    setThreadCount(threads);
    // Rounded up to 153 blocks, the last with 38,528 samples. One slot per block means no two
    // threads write the same element, so no lock is needed, and the block sums do not depend on
    // how many threads share them.
    std::vector<float> sums((samples + grain - 1) / grain);
    for (auto _ : state) {
        parallelFor(
            0, sums.size(),
            [&](std::size_t block) {
                float sum = 0.0f;
                // Clips the last block, which would otherwise run past the sample count.
                const std::size_t end = std::min(samples, (block + 1) * grain);
                for (std::size_t i = block * grain; i < end; ++i) {
                    // Both coordinates stay below 1. The periods 4093 and 4091 share no factor, so
                    // a pair (u, v) returns only after 16,744,463 samples, more than one pass
                    // takes, and the lookups wander over the texture instead of repeating one
                    // line.
                    const float u = static_cast<float>(i % 4093) * (1.0f / 4093.0f);
                    const float v = static_cast<float>(i % 4091) * (1.0f / 4091.0f);
                    sum += texture->sample(u, v)[0];
                }
                sums[block] = sum;
            },
            1);
        benchmark::DoNotOptimize(sums.data());
    }
    setThreadCount(0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples));
}

// The first list chooses the input, map or random; the second is the thread count.
BENCHMARK(BM_ZlibCompress)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateZlib)->ArgsProduct({{0, 1}, {1, 6}})->Unit(benchmark::kMillisecond);
// These arguments choose the input. In BM_LibpngEncode below the same two numbers are zlib levels,
// so neither case is run per thread count.
BENCHMARK(BM_ZlibCompress2Level1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedPng)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngEncode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeImage)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteExr)
    ->ArgsProduct({{16, 32}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenExrRgbaHalf)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenExrFloat)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTiff)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffWrite)->Unit(benchmark::kMillisecond);
// The argument turns the hash scope off and on. No unit is set, so times appear in the default
// nanoseconds.
BENCHMARK(BM_LoadTextureCached)->Arg(0)->Arg(1);
BENCHMARK(BM_TextureSample)->Apply(threadArgs)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
