// The plain-text router protocol (version 2.8) on the wire: blocks of lines,
// each a header line ending in a colon, its lines, and an empty line. Lines
// end in LF; a CR before it is dropped. Reading is incremental and bounded,
// so a client can split its blocks anywhere between packets and pipeline
// them, and cannot make the reader hold more than one line and one block.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace selvix::remote {

// Longest line taken, in bytes, without its line end: a label of 64
// characters of four bytes each and its index fit with room to spare.
inline constexpr std::size_t kMaxLineBytes = 512;
// Most lines in one block: far more than this router has lines of any kind.
inline constexpr std::size_t kMaxBlockLines = 32;

// The protocol's version, as the preamble and the announcement give it.
inline constexpr std::string_view kProtocolVersion = "2.8";

// The headers of the blocks.
inline constexpr std::string_view kPreamble = "PROTOCOL PREAMBLE:";
inline constexpr std::string_view kDevice = "VIDEOHUB DEVICE:";
inline constexpr std::string_view kInputLabels = "INPUT LABELS:";
inline constexpr std::string_view kOutputLabels = "OUTPUT LABELS:";
inline constexpr std::string_view kLocks = "VIDEO OUTPUT LOCKS:";
inline constexpr std::string_view kRouting = "VIDEO OUTPUT ROUTING:";
inline constexpr std::string_view kConfiguration = "CONFIGURATION:";
inline constexpr std::string_view kEndPrelude = "END PRELUDE:";
inline constexpr std::string_view kPing = "PING:";
inline constexpr std::string_view kAck = "ACK";
inline constexpr std::string_view kNak = "NAK";

struct Block {
  std::string header;
  std::vector<std::string> lines;

  bool operator==(const Block&) const = default;
};

class BlockReader {
 public:
  // Takes the next bytes of the stream and appends each block they complete
  // to `blocks`. False once the stream broke the limits (a line longer than
  // kMaxLineBytes, a block of more than kMaxBlockLines lines): nothing more
  // is read from it. Empty lines between blocks are skipped.
  bool Feed(std::string_view bytes, std::vector<Block>& blocks);

 private:
  void EndLine(std::vector<Block>& blocks);

  std::string line_;
  Block block_;
  bool inBlock_ = false;
  bool broken_ = false;
};

// The block as sent: its header, its lines and the empty line, each ended by LF.
std::string Format(std::string_view header, const std::vector<std::string>& lines);
// A bare reply (ACK, NAK), which ends with an empty line like a block.
std::string Reply(std::string_view word);

// "<index> <rest>": an index of at most three decimal digits, one blank,
// and the rest (possibly empty). False for anything else.
bool SplitIndexed(std::string_view line, int& index, std::string_view& rest);
// A whole index of at most three decimal digits.
bool ParseIndex(std::string_view text, int& index);

}  // namespace selvix::remote
