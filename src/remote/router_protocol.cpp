#include "remote/router_protocol.h"

namespace selvix::remote {

bool BlockReader::Feed(std::string_view bytes, std::vector<Block>& blocks) {
  for (const char c : bytes) {
    if (broken_) return false;
    if (c == '\n') {
      EndLine(blocks);
      continue;
    }
    if (line_.size() == kMaxLineBytes + 1) {  // room for a CR before the LF
      broken_ = true;
      return false;
    }
    line_ += c;
  }
  return !broken_;
}

void BlockReader::EndLine(std::vector<Block>& blocks) {
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  if (line_.size() > kMaxLineBytes) {
    broken_ = true;
    return;
  }
  if (line_.empty()) {
    if (inBlock_) blocks.push_back(std::move(block_));
    block_ = Block{};
    inBlock_ = false;
  } else if (!inBlock_) {
    block_.header = std::move(line_);
    inBlock_ = true;
  } else if (block_.lines.size() == kMaxBlockLines) {
    broken_ = true;
  } else {
    block_.lines.push_back(std::move(line_));
  }
  line_.clear();
}

std::string Format(std::string_view header, const std::vector<std::string>& lines) {
  std::string text(header);
  text += '\n';
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  text += '\n';
  return text;
}

std::string Reply(std::string_view word) { return std::string(word) + "\n\n"; }

bool ParseIndex(std::string_view text, int& index) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  index = value;
  return true;
}

bool SplitIndexed(std::string_view line, int& index, std::string_view& rest) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos || !ParseIndex(line.substr(0, blank), index)) return false;
  rest = line.substr(blank + 1);
  return true;
}

}  // namespace selvix::remote
