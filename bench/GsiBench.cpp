// Reading a whole DEM5A tile (225 x 150 cells, about 600 KB of XML) in memory: the reader as
// it is, in UTF-8 and in Shift_JIS, and the UTF-8 document with a comment at the head of its
// tuple list, which makes the XML parser read the whole list as it reads any text. The tile is
// the committed head of a real one, its tuple lines repeated to fill all 150 rows.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DemDocument.h"

namespace {

// The committed head of the tile in the file name, its three rows of tuples repeated to fill
// all 150.
std::string GrownTile(const char* name) {
    std::ifstream in(std::string(GSI_BENCH_DATA) + "/" + name, std::ios::binary);
    std::string head{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t open = head.find("<gml:tupleList>\r\n") + 17;
    const std::size_t close = head.find("</gml:tupleList>");
    const std::string rows = head.substr(open, close - open);  // three rows of tuples
    std::string text = head.substr(0, open);
    for (int k = 0; k < 50; ++k) text += rows;
    return text + head.substr(close);
}

const std::string& WholeTile() {
    static const std::string document = GrownTile("FG-GML-5238-74-00-DEM5A-head.xml");
    return document;
}

const std::string& WholeTileThroughParser() {
    static const std::string document = [] {
        std::string text = WholeTile();
        const std::size_t open = text.find("<gml:tupleList>") + 15;
        return text.insert(open, "<!---->");
    }();
    return document;
}

void Read(benchmark::State& state, const std::string& document) {
    for (auto _ : state) {
        std::vector<DemTile> tiles;
        const DemDocumentResult result = ReadDemDocument(document, tiles);
        if (result.kind != DemDocumentKind::Dem || tiles[0].heights.size() != 225 * 150) {
            state.SkipWithError("the tile did not read");
        }
        benchmark::DoNotOptimize(tiles.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

void ReadDemTile(benchmark::State& state) {
    Read(state, WholeTile());
}
BENCHMARK(ReadDemTile)->Unit(benchmark::kMillisecond);

// The same tile as older downloads wrote it, in Shift_JIS.
void ReadDemTileShiftJis(benchmark::State& state) {
    static const std::string document = GrownTile("FG-GML-5238-74-00-DEM5A-head-sjis.xml");
    Read(state, document);
}
BENCHMARK(ReadDemTileShiftJis)->Unit(benchmark::kMillisecond);

void ReadDemTileThroughParser(benchmark::State& state) {
    Read(state, WholeTileThroughParser());
}
BENCHMARK(ReadDemTileThroughParser)->Unit(benchmark::kMillisecond);

}  // namespace
