// CLineList: the body or epilogue lines of a MIME entity, line ends removed.
// Lines are packed into shared blocks (each followed by a NUL so that it can be
// handed on as a text) instead of one heap string per line: a 10 MB message of
// 76-byte base64 lines would otherwise take more than twice its size. The index
// grows in chunks, so adding a line never copies the lines before it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Lines kept outside a list until it is first read: an attachment's encoded
// body stays in its cache file, which a page needs once at most, to decode it.
class CLineSource {
 public:
  using Visitor = std::function<void(const char* text, size_t length)>;
  virtual ~CLineSource() = default;
  // Every line in order, each followed by a NUL; false when they could not
  // all be read.
  virtual bool ForEach(const Visitor& visit) const = 0;
};

class CLineList {
 public:
  CLineList() = default;
  ~CLineList();
  CLineList(const CLineList&) = delete;
  CLineList& operator=(const CLineList&) = delete;

  void Add(const char* text, size_t length);
  void Add(std::string_view text) { Add(text.data(), text.size()); }
  // The lines lie in source until the list is first read or changed. For an
  // empty list.
  void SetSource(std::unique_ptr<CLineSource> source);
  // Every line in order; lines still in a source are streamed from it without
  // being kept. False when the source could not be read whole.
  bool ForEach(const CLineSource::Visitor& visit) const;
  // Refers to a line kept elsewhere (text[length] must be its NUL) that
  // outlives this list: a message parsed again for output borrows its lines.
  void AddBorrowed(const char* text, size_t length);
  // Forgets the last line (its bytes stay in the block until the list goes).
  void RemoveLast();
  void Clear();

  size_t size() const { return Fetched().m_count; }
  bool empty() const { return size() == 0; }
  int GetCount() const { return static_cast<int>(size()); }

  std::string_view operator[](size_t i) const {
    const Line& line = Fetched().At(i);
    return {line.text, line.length};
  }
  // Zero-terminated; a NUL inside the line ends it early for text users.
  const char* GetText(size_t i) const { return Fetched().At(i).text; }
  size_t GetLength(size_t i) const { return Fetched().At(i).length; }

  class const_iterator {
   public:
    const_iterator(const CLineList* list, size_t i) : m_list(list), m_i(i) {}
    std::string_view operator*() const { return (*m_list)[m_i]; }
    const_iterator& operator++() {
      ++m_i;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }
    bool operator==(const const_iterator& o) const { return m_i == o.m_i; }

   private:
    const CLineList* m_list;
    size_t m_i;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  struct Line {
    const char* text;
    size_t length;
  };
  struct Block {
    char* data;
    size_t size;
  };
  const Line& At(size_t i) const;
  // The list with its source's lines read in.
  const CLineList& Fetched() const {
    if (m_source) FetchSource();
    return *this;
  }
  void FetchSource() const;
  Line& NewLine();
  char* Reserve(size_t bytes);

  std::vector<Block> m_textBlocks;
  std::vector<Line*> m_indexChunks;
  size_t m_count = 0;
  size_t m_indexCapacity = 0;
  size_t m_blockUsed = 0;
  // Reading the lines in changes nothing a reader can see, hence mutable.
  mutable std::unique_ptr<CLineSource> m_source;
};
