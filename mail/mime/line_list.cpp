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
      std::lock_guard<std::mutex> lock(m_mutex);
      std::vector<char*>& free = m_free[ClassOf(size)];
      if (!free.empty()) {
        char* block = free.back();
        free.pop_back();
        m_keptBytes -= size;
        return block;
      }
    }
    return new char[size];
  }
  void Give(char* block, size_t size) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_closed && m_keptBytes + size <= kPoolKeptBytes) {
        m_free[ClassOf(size)].push_back(block);
        m_keptBytes += size;
        return;
      }
    }
    delete[] block;
  }
  // Frees what is kept, and from now on keeps nothing.
  void Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    for (size_t c = 0; c < kPoolClasses; ++c) {
      for (char* block : m_free[c]) delete[] block;
      std::vector<char*>().swap(m_free[c]);
    }
    m_keptBytes = 0;
  }

 private:
  static size_t ClassOf(size_t size) {
    size_t c = 0;
    while ((kPooledMin << c) < size) ++c;
    return c;
  }
  std::mutex m_mutex;
  std::vector<char*> m_free[kPoolClasses];
  size_t m_keptBytes = 0;
  bool m_closed = false;
};

// Never destroyed, and not on the heap: lists may still be released while
// the program exits or the module holding this code is unloaded.
CLargeBlockPool& Pool() {
  alignas(CLargeBlockPool) static unsigned char storage[sizeof(CLargeBlockPool)];
  static CLargeBlockPool* pool = new (storage) CLargeBlockPool;
  return *pool;
}

// Gives the kept blocks back at exit or unload: up to 16 MB nobody will use
// again, which a module unloaded and loaded again would otherwise lose each
// time. Lists released later free their blocks directly.
struct PoolCloser {
  ~PoolCloser() { Pool().Close(); }
} poolCloser;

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
    return m_indexChunks[size_t(chunk)][i - kFirstChunkLines * ((size_t(1) << chunk) - 1)];
  }
  const size_t rest = i - kGrowingLines;
  return m_indexChunks[kGrowingChunks + rest / kLargeChunkLines][rest % kLargeChunkLines];
}

CLineList::Line& CLineList::NewLine() {
  if (m_count == m_indexCapacity) {
    const size_t lines = ChunkLines(m_indexChunks.size());
    m_indexChunks.push_back(reinterpret_cast<Line*>(AllocateBlock(lines * sizeof(Line))));
    m_indexCapacity += lines;
  }
  Line* slot = const_cast<Line*>(&At(m_count++));
  return *new (slot) Line{nullptr, 0};
}

char* CLineList::Reserve(size_t bytes) {
  if (m_textBlocks.empty() || m_textBlocks.back().size - m_blockUsed < bytes) {
    size_t size = m_textBlocks.empty() ? kFirstBlock : m_textBlocks.back().size * 2;
    if (size > kLargeBlock) size = kLargeBlock;
    if (size < bytes) size = bytes;
    m_textBlocks.push_back(Block{AllocateBlock(size), size});
    m_blockUsed = 0;
  }
  char* place = m_textBlocks.back().data + m_blockUsed;
  m_blockUsed += bytes;
  return place;
}

void CLineList::SetSource(std::unique_ptr<CLineSource> source) {
  Clear();
  m_source = std::move(source);
}

void CLineList::FetchSource() const {
  std::unique_ptr<CLineSource> source = std::move(m_source);
  CLineList& self = const_cast<CLineList&>(*this);
  // A source that fails halfway leaves the lines it gave, as a cut file does.
  source->ForEach([&self](const char* text, size_t length) { self.Add(text, length); });
}

bool CLineList::ForEach(const CLineSource::Visitor& visit) const {
  if (m_source) return m_source->ForEach(visit);
  for (size_t i = 0; i < m_count; ++i) visit(At(i).text, At(i).length);
  return true;
}

void CLineList::Add(const char* text, size_t length) {
  Fetched();
  char* place = Reserve(length + 1);
  if (length) std::memcpy(place, text, length);
  place[length] = '\0';
  NewLine() = Line{place, length};
}

void CLineList::AddBorrowed(const char* text, size_t length) {
  Fetched();
  NewLine() = Line{text, length};
}

void CLineList::RemoveLast() {
  Fetched();
  if (m_count) --m_count;
}

void CLineList::Clear() {
  for (const Block& block : m_textBlocks) FreeBlock(block.data, block.size);
  for (size_t chunk = 0; chunk < m_indexChunks.size(); ++chunk) {
    FreeBlock(reinterpret_cast<char*>(m_indexChunks[chunk]), ChunkLines(chunk) * sizeof(Line));
  }
  m_textBlocks.clear();
  m_indexChunks.clear();
  m_count = 0;
  m_indexCapacity = 0;
  m_blockUsed = 0;
  m_source.reset();
}
