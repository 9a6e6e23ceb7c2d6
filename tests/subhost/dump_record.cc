/*
 * Builds the whole document for a dump by writing to a string through a DumpWriter. It begins with
 * whether any stream is selected, writes each stream's chunks in order, then finishes.
 */
#include "dump_record.h"

#include <algorithm>
#include <sstream>

namespace Kelvo::subhost {

std::string formatDump(const DumpRecord& dump, DumpFormat format) {
  std::ostringstream text;
  DumpWriter writer(format, text);
  writer.begin(dump.source, dump.probe,
               std::any_of(dump.streams.begin(), dump.streams.end(), [](const DumpedStream& s) { return s.selected; }));
  for (const DumpedStream& stream : dump.streams) {
    writer.beginStream(stream);
    for (const ChunkRecord& chunk : stream.chunks) writer.addChunk(chunk);
    writer.endStream();
  }
  writer.finish();
  return std::move(text).str();
}

}  // namespace Kelvo::subhost
