// The rows a recordset holds in memory: fixed-width rows of values kept in
// blocks of about 64 KB, so that a growing recordset never moves its rows
// and a new one reuses memory freed by an earlier one.
#pragma once

#include "platform/db/Value.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace kelvo::db::detail {

class RowStore {
 public:
  // Starts empty with rows of `width` values.
  void Reset(size_t width) {
    blocks_.clear();
    width_ = width;
    rows_ = 0;
    perBlock_ = std::max<size_t>(1, 4096 / std::max<size_t>(1, width));
  }
  size_t Rows() const { return rows_; }
  size_t Width() const { return width_; }
  Value* Row(size_t r) { return blocks_[r / perBlock_].get() + (r % perBlock_) * width_; }
  const Value* Row(size_t r) const { return blocks_[r / perBlock_].get() + (r % perBlock_) * width_; }

  // Appends a row of Nulls and returns it.
  Value* Append() {
    if (rows_ == blocks_.size() * perBlock_)
      blocks_.push_back(std::make_unique<Value[]>(perBlock_ * width_));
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
  std::vector<std::unique_ptr<Value[]>> blocks_;
  size_t width_ = 0;
  size_t perBlock_ = 1;
  size_t rows_ = 0;
};

}  // namespace kelvo::db::detail
