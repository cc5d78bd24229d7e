// The order of the downloaded file sets by their first start, shared by the play list and the local lists
// (the file list's row ids, the event list's running numbers and the rows remembered for the next frame all
// follow it).
//
// Sets with equal first starts stand as an exchange sort leaves them: for each position from the first, every
// later position whose key is smaller than the one now at that position is swapped with it at once, and
// equal keys are never swapped with each other. That sort moves a set over its equals whenever it is swapped
// away to make room for a smaller key, so its order of equals is not the folder's. The result is computed
// here without the sort's quadratic number of comparisons (the folder may hold 100,000 sets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The positions of keys in the order the exchange sort leaves them: element i of the result is the position
// in keys of the key that ends at place i.
std::vector<size_t> ExchangeSortOrder(const std::vector<uint32_t>& keys);

// Puts items in that order by the key keyOf gives each.
template <class T, class KeyOf>
void OrderAsExchangeSort(std::vector<T>& items, KeyOf keyOf)
{
    std::vector<uint32_t> keys;
    keys.reserve(items.size());
    for (const T& item : items)
        keys.push_back(keyOf(item));
    std::vector<T> ordered;
    ordered.reserve(items.size());
    for (size_t i : ExchangeSortOrder(keys))
        ordered.push_back(std::move(items[i]));
    items = std::move(ordered);
}
