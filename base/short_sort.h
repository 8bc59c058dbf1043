#pragma once
// Sorts a short list in place, equal items kept in their order: an insertion
// sort, a few dozen bytes of code where std::stable_sort brings over a
// kilobyte of merging for each kind of list. For lists of tens of items, or
// ones nearly in order already.
#include <cstddef>
#include <utility>
#include <vector>

namespace base {

template <typename T, typename Less>
void SortShortList(std::vector<T>& items, Less less) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (!less(items[i], items[i - 1])) continue;
    T item = std::move(items[i]);
    std::size_t at = i;
    for (; at > 0 && less(item, items[at - 1]); --at) items[at] = std::move(items[at - 1]);
    items[at] = std::move(item);
  }
}

}  // namespace base
