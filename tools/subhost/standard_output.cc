/*
 * Gathers output in a 64 KiB put area and sends it in one platform write when the area fills or
 * the stream syncs. The destructor sends what remains and never throws.
 */
#include "standard_output.h"

#include "platform/host_process.h"

namespace Kelvo::subhost {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

StandardOutput::StandardOutput() : buffer_(kBufferBytes) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

StandardOutput::~StandardOutput() {
  if (failed_ || pptr() == pbase()) return;
  platform::writeStandardOutput(pbase(), static_cast<std::size_t>(pptr() - pbase()));
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  writeHeld();
  // writeHeld has just reset the put area, so a slot for c is free. An end-of-file argument only
  // flushes and reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int StandardOutput::sync() {
  writeHeld();
  return 0;
}

void StandardOutput::writeHeld() {
  const std::size_t held = static_cast<std::size_t>(pptr() - pbase());
  // The put area is emptied before the write, so once a write throws, neither a later sync nor the
  // destructor sends the same bytes again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (failed_ || held == 0) return;  // after a failure, what follows is dropped
  const platform::OutputWrite outcome = platform::writeStandardOutput(buffer_.data(), held);
  if (outcome.result == platform::OutputWrite::Result::written) return;
  failed_ = true;
  throw OutputFailure{outcome.result == platform::OutputWrite::Result::readerGone, outcome.reason};
}

}  // namespace Kelvo::subhost
