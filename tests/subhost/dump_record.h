// A whole dump held in memory, and the document a DumpWriter makes of it.
// subhost streams its dump chunk by chunk; tests build a dump at once and
// compare the whole document.
#pragma once

#include <string>
#include <vector>

#include "chunk_record.h"
#include "options.h"
#include "output_formats.h"

namespace Kelvo::subhost {

struct DumpedStream : StreamRecord {
  std::vector<ChunkRecord> chunks;  // in the order of delivery
};

struct DumpRecord {
  std::string source;  // the file URL handed to the plug-in
  bool probe = false;  // the probe's answer
  std::vector<DumpedStream> streams;
};

// `dump` through a DumpWriter in `format`, begun with whether any stream is
// selected.
std::string formatDump(const DumpRecord& dump, DumpFormat format);

inline std::string formatAsText(const DumpRecord& dump) { return formatDump(dump, DumpFormat::text); }
inline std::string formatAsJson(const DumpRecord& dump) { return formatDump(dump, DumpFormat::json); }
inline std::string formatAsSrt(const DumpRecord& dump) { return formatDump(dump, DumpFormat::srt); }
inline std::string formatAsWebVtt(const DumpRecord& dump) { return formatDump(dump, DumpFormat::vtt); }

}  // namespace Kelvo::subhost
