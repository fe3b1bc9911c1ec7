#include "mail/mime/line_list.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

// Text blocks double from small to a cap, so a part of three lines costs little
// and a large body wastes at most one block's tail. Index chunks double the
// same way up to the same size.
constexpr size_t kFirstBlock = 256;
constexpr size_t kLargeBlock = 1 << 20;
constexpr size_t kFirstChunkLines = 16;
constexpr int kGrowingChunks = 13;  // 16 << 12 lines of 16 bytes fill a large block
constexpr size_t kLargeChunkLines = kFirstChunkLines << (kGrowingChunks - 1);
constexpr size_t kGrowingLines = kFirstChunkLines * ((size_t(1) << kGrowingChunks) - 1);

// Large blocks are kept for the next message instead of going back to the
// system: memory fresh from the system costs a page fault per page, which is
// most of the time of parsing a large message. All block sizes are powers of
// two, so a few size classes serve both text blocks and index chunks.
constexpr size_t kPooledMin = 64 << 10;
constexpr size_t kPoolClasses = 5;           // 64 KB to 1 MB
constexpr size_t kPoolKeptBytes = 16 << 20;  // enough for a 12 MB message

class CLargeBlockPool {
 public:
  static bool IsPooled(size_t size) {
    return size >= kPooledMin && size <= kLargeBlock && (size & (size - 1)) == 0;
  }
  char* Take(size_t size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::vector<char*>& free = free_[ClassOf(size)];
      if (!free.empty()) {
        char* block = free.back();
        free.pop_back();
        keptBytes_ -= size;
        return block;
      }
    }
    return new char[size];
  }
  void Give(char* block, size_t size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (keptBytes_ + size <= kPoolKeptBytes) {
        free_[ClassOf(size)].push_back(block);
        keptBytes_ += size;
        return;
      }
    }
    delete[] block;
  }

 private:
  static size_t ClassOf(size_t size) {
    size_t c = 0;
    while ((kPooledMin << c) < size) ++c;
    return c;
  }
  std::mutex mutex_;
  std::vector<char*> free_[kPoolClasses];
  size_t keptBytes_ = 0;
};

// Never destroyed: lists may still be released while the program exits.
CLargeBlockPool& Pool() {
  static CLargeBlockPool* pool = new CLargeBlockPool;
  return *pool;
}

char* AllocateBlock(size_t size) {
  return CLargeBlockPool::IsPooled(size) ? Pool().Take(size) : new char[size];
}

void FreeBlock(char* block, size_t size) {
  if (CLargeBlockPool::IsPooled(size)) {
    Pool().Give(block, size);
  } else {
    delete[] block;
  }
}

size_t ChunkLines(size_t chunk) {
  return chunk < kGrowingChunks ? kFirstChunkLines << chunk : kLargeChunkLines;
}

int FloorLog2(size_t n) {
  return 63 - __builtin_clzll(static_cast<unsigned long long>(n));
}

}  // namespace

CLineList::~CLineList() {
  Clear();
}

const CLineList::Line& CLineList::At(size_t i) const {
  if (i < kGrowingLines) {
    const int chunk = FloorLog2(i / kFirstChunkLines + 1);
    return indexChunks_[size_t(chunk)][i - kFirstChunkLines * ((size_t(1) << chunk) - 1)];
  }
  const size_t rest = i - kGrowingLines;
  return indexChunks_[kGrowingChunks + rest / kLargeChunkLines][rest % kLargeChunkLines];
}

CLineList::Line& CLineList::NewLine() {
  if (count_ == indexCapacity_) {
    const size_t lines = ChunkLines(indexChunks_.size());
    indexChunks_.push_back(reinterpret_cast<Line*>(AllocateBlock(lines * sizeof(Line))));
    indexCapacity_ += lines;
  }
  Line* slot = const_cast<Line*>(&At(count_++));
  return *new (slot) Line{nullptr, 0};
}

char* CLineList::Reserve(size_t bytes) {
  if (textBlocks_.empty() || textBlocks_.back().size - blockUsed_ < bytes) {
    size_t size = textBlocks_.empty() ? kFirstBlock : textBlocks_.back().size * 2;
    if (size > kLargeBlock) size = kLargeBlock;
    if (size < bytes) size = bytes;
    textBlocks_.push_back(Block{AllocateBlock(size), size});
    blockUsed_ = 0;
  }
  char* place = textBlocks_.back().data + blockUsed_;
  blockUsed_ += bytes;
  return place;
}

void CLineList::Add(const char* text, size_t length) {
  char* place = Reserve(length + 1);
  if (length) std::memcpy(place, text, length);
  place[length] = '\0';
  NewLine() = Line{place, length};
}

void CLineList::AddBorrowed(const char* text, size_t length) {
  NewLine() = Line{text, length};
}

void CLineList::RemoveLast() {
  if (count_) --count_;
}

void CLineList::Clear() {
  for (const Block& block : textBlocks_) FreeBlock(block.data, block.size);
  for (size_t chunk = 0; chunk < indexChunks_.size(); ++chunk) {
    FreeBlock(reinterpret_cast<char*>(indexChunks_[chunk]), ChunkLines(chunk) * sizeof(Line));
  }
  textBlocks_.clear();
  indexChunks_.clear();
  count_ = 0;
  indexCapacity_ = 0;
  blockUsed_ = 0;
}
