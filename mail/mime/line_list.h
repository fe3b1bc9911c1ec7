// CLineList: the body or epilogue lines of a MIME entity, line ends removed.
// Lines are packed into shared blocks (each followed by a NUL so that it can be
// handed on as a text) instead of one heap string per line: a 10 MB message of
// 76-byte base64 lines would otherwise take more than twice its size. The index
// grows in chunks, so adding a line never copies the lines before it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CLineList {
 public:
  CLineList() = default;
  ~CLineList();
  CLineList(const CLineList&) = delete;
  CLineList& operator=(const CLineList&) = delete;

  void Add(const char* text, size_t length);
  void Add(std::string_view text) { Add(text.data(), text.size()); }
  // Refers to a line kept elsewhere (text[length] must be its NUL) that
  // outlives this list: a message parsed again for output borrows its lines.
  void AddBorrowed(const char* text, size_t length);
  // Forgets the last line (its bytes stay in the block until the list goes).
  void RemoveLast();
  void Clear();

  size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  int GetCount() const { return static_cast<int>(m_count); }

  std::string_view operator[](size_t i) const {
    const Line& line = At(i);
    return {line.text, line.length};
  }
  // Zero-terminated; a NUL inside the line ends it early for text users.
  const char* GetText(size_t i) const { return At(i).text; }
  size_t GetLength(size_t i) const { return At(i).length; }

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
  const_iterator end() const { return {this, m_count}; }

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
  Line& NewLine();
  char* Reserve(size_t bytes);

  std::vector<Block> m_textBlocks;
  std::vector<Line*> m_indexChunks;
  size_t m_count = 0;
  size_t m_indexCapacity = 0;
  size_t m_blockUsed = 0;
};
