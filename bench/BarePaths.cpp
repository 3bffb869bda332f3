/*
 * Does the plain client and decoder work that benchmarks time. A statement is sent, its whole
 * result is stored in client memory and each cell is visited, which yields the byte and row
 * totals; runRounds repeats this over a rotating list of statement groups. JPEG decoding shares no
 * state with the queries. Both hand what they read or decode to DoNotOptimize, so that the
 * compiler can't drop work whose result is otherwise unused.
 */
#include "BarePaths.h"

#include "images/JpegDecoder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <mysql.h>
#include <stdexcept>

namespace quelmora::bench {

ResultRead runAndReadEveryCell(st_mysql* db, std::string_view statement) {
    if (mysql_real_query(db, statement.data(), statement.size()) != 0)
        throw std::runtime_error(mysql_error(db));
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(db),
                                                                    mysql_free_result);
    // Null also comes back for a statement that yields no result set, such as an INSERT, so only
    // statements that return rows belong here.
    if (!result)
        throw std::runtime_error(mysql_error(db));
    ResultRead read{.bytes = 0, .rows = mysql_num_rows(result.get())};
    const unsigned columns = mysql_num_fields(result.get());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        for (unsigned column = 0; column < columns; ++column) {
            benchmark::DoNotOptimize(row[column]);
            // Lengths count bytes, and a NULL cell adds 0.
            read.bytes += lengths[column];
        }
    }
    return read;
}

bool useDatabase(benchmark::State& state, st_mysql* db, const std::string& database) {
    if (mysql_select_db(db, database.c_str()) == 0)
        return true;
    state.SkipWithError(mysql_error(db));
    return false;
}

void runRounds(benchmark::State& state, st_mysql* db, const std::vector<std::vector<std::string>>& rounds) {
    std::size_t bytes = 0;
    std::size_t next = 0;
    unsigned long long rows = 0;
    for (auto _ : state) {
        for (const std::string& statement : rounds[next]) {
            const ResultRead read = runAndReadEveryCell(db, statement);
            bytes += read.bytes;
            // Only the round's first statement sets the row count; the others leave it as it was.
            // A later statement with the same text would set it again.
            rows = statement == rounds[next].front() ? read.rows : rows;
        }
        next = (next + 1) % rounds.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["rows"] = static_cast<double>(rows);
}

void decodeScaledJpeg(std::span<const std::uint8_t> bytes, QSize display, std::vector<std::uint8_t>& pixels) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = static_cast<unsigned>(images::coveringScale(
        QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height)), display));
    info.scale_denom = images::fullScale;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    // The output size is known only once decompression has started with the scale set above. An
    // output 1000 pixels wide and 750 high gives rows of 4000 bytes and a buffer of 3,000,000.
    const std::size_t stride = std::size_t{info.output_width} * 4;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rowStart = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &rowStart, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
}

} // namespace quelmora::bench
