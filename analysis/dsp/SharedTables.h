#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/** Read-only tables shared by every object that needs the same one (equal Key), such as a
    filter laid out for one conversion or the bands of one spectrum. get returns a table still in
    use, or one of the last few made (so objects made one after another do not build it again
    each time), else the one make returns. Any thread; get allocates and may wait for another
    thread's make. Keep one instance per kind of table, as a function-local static.
*/
template <typename Key, typename Table>
class TvlfSharedTables
{
public:
    template <typename Make>
    std::shared_ptr<const Table> get (const Key& key, Make&& make)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        for (auto it = tables.begin(); it != tables.end();)
        {
            if (auto table = it->second.lock())
            {
                if (it->first == key)
                    return table;

                ++it;
            }
            else
            {
                it = tables.erase (it);
            }
        }

        std::shared_ptr<const Table> table = make();
        tables.emplace_back (key, table);
        recent[nextRecent] = table;
        nextRecent = (nextRecent + 1) % numRecent;
        return table;
    }

private:
    static constexpr int numRecent = 4;

    std::mutex mutex;
    std::vector<std::pair<Key, std::weak_ptr<const Table>>> tables;
    std::shared_ptr<const Table> recent[numRecent];
    int nextRecent = 0;
};
