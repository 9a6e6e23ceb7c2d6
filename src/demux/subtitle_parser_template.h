// SubtitleParserTemplate<P>: the container part of a text-subtitle plug-in
// object, joined in P, the parser class of one subtitle format. Everything the
// formats share (the container's state, the format-independent operations and
// the overlay stream, SubtitleParserTemplate<P>::OverlayStream) is
// SubtitleContainer's and compiled once; P supplies probe, open, the MIME
// operations and getFormatCode, and derives from SubtitleParserTemplate<P>.
// The operation table is ContainerInterface's followed by getFormatCode and
// queryOption; this class adds no slot. What it is for: the name. The stream
// is SubtitleParserTemplate<SUBContainer>::OverlayStream, as the log
// statements name it, and the constructor checks that P is the class that
// derives from it.
#pragma once

#include <type_traits>

#include "demux/overlay_stream.h"
#include "demux/subtitle_container.h"

namespace Kelvo {

template <typename P>
class SubtitleParserTemplate : public SubtitleContainer {
 protected:
  SubtitleParserTemplate() {
    static_assert(std::is_base_of_v<SubtitleParserTemplate, P>, "P is the parser class joined with this container");
  }
  // Destroyed as part of the parser class P, through its destruct slot.
  ~SubtitleParserTemplate() = default;
};

}  // namespace Kelvo
