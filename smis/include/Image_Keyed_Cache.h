#pragma once
// Values kept beside a table image for as long as the image lives, keyed by
// the image's ownership: an expired key is an image that is gone, whose
// value is dropped at the next purge and never taken for that of a later
// image at the same address. Callers hold `lock` around every use.

#include <map>
#include <memory>
#include <mutex>

#include "cnfg_config_mgmt_table.h"

template <class Value>
struct Image_Keyed_Cache {
    std::mutex lock;
    std::map<std::weak_ptr<const cnfg_config_mgmt_table>, std::shared_ptr<Value>,
             std::owner_less<std::weak_ptr<const cnfg_config_mgmt_table>>>
        byImage;

    // Drops the values of images that are gone.
    void purge()
    {
        for (auto it = byImage.begin(); it != byImage.end();) {
            if (it->first.expired())
                it = byImage.erase(it);
            else
                ++it;
        }
    }
};
