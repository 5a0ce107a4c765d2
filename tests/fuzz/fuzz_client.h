#pragma once
// One client described as the plug-in describes itself, shared by every input of a fuzz run.

#include "../client/support.h"

namespace fuzzing {

inline testing_support::DescribedClient& sharedClient() {
    static testing_support::DescribedClient client;
    return client;
}

}  // namespace fuzzing
