// The rows a recordset holds in memory: fixed-width rows of values kept in
// blocks of 64 KB, so that a growing recordset never moves its rows, and
// blocks of closed recordsets are kept for the next ones (fresh memory costs
// a page fault per 4 KB on first use).
#pragma once

#include "platform/db/Value.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace kelvo::db::detail {

class RowStore {
 public:
  static constexpr size_t kBlockValues = 4096;  // 64 KB of 16-byte values

  RowStore() = default;
  RowStore(RowStore&&) noexcept = default;
  RowStore& operator=(RowStore&& o) noexcept {
    if (this != &o) {
      Release();
      blocks_ = std::move(o.blocks_);
      width_ = o.width_;
      perBlock_ = o.perBlock_;
      rows_ = o.rows_;
      o.rows_ = 0;
    }
    return *this;
  }
  ~RowStore() { Release(); }

  // Starts empty with rows of `width` values.
  void Reset(size_t width) {
    Release();
    width_ = width;
    rows_ = 0;
    perBlock_ = width > kBlockValues ? 1 : kBlockValues / std::max<size_t>(1, width);
  }
  size_t Rows() const { return rows_; }
  size_t Width() const { return width_; }
  Value* Row(size_t r) { return blocks_[r / perBlock_].get() + (r % perBlock_) * width_; }
  const Value* Row(size_t r) const { return blocks_[r / perBlock_].get() + (r % perBlock_) * width_; }

  // Appends a row of Nulls and returns it.
  Value* Append() {
    if (rows_ == blocks_.size() * perBlock_) blocks_.push_back(TakeBlock());
    return Row(rows_++);
  }
  // Removes the last row.
  void PopBack() {
    Value* row = Row(--rows_);
    for (size_t i = 0; i < width_; ++i) row[i] = Value();
  }
  // Removes row r; the rows after it move up by one.
  void Erase(size_t r) {
    for (size_t k = r; k + 1 < rows_; ++k) {
      Value* to = Row(k);
      Value* from = Row(k + 1);
      for (size_t i = 0; i < width_; ++i) to[i] = std::move(from[i]);
    }
    PopBack();
  }

 private:
  using Block = std::unique_ptr<Value[]>;
  size_t BlockSize() const { return std::max(kBlockValues, width_); }
  // Blocks of the standard size given back by closed recordsets, all Null.
  static std::vector<Block>& Spare() {
    thread_local std::vector<Block> spare;
    return spare;
  }
  Block TakeBlock() {
    auto& spare = Spare();
    if (BlockSize() == kBlockValues && !spare.empty()) {
      Block b = std::move(spare.back());
      spare.pop_back();
      return b;
    }
    return std::make_unique<Value[]>(BlockSize());
  }
  // Empties the store, keeping up to 16 MB of standard blocks for reuse.
  void Release() {
    auto& spare = Spare();
    for (size_t b = 0; b < blocks_.size(); ++b) {
      if (BlockSize() != kBlockValues || spare.size() >= 256) break;
      size_t used = std::min(perBlock_, rows_ - std::min(rows_, b * perBlock_)) * width_;
      for (size_t i = 0; i < used; ++i) blocks_[b][i] = Value();
      spare.push_back(std::move(blocks_[b]));
    }
    blocks_.clear();
    rows_ = 0;
  }

  std::vector<Block> blocks_;
  size_t width_ = 0;
  size_t perBlock_ = 1;
  size_t rows_ = 0;
};

}  // namespace kelvo::db::detail
