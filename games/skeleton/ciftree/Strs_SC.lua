StrTableInit:Create{ "GUEST_ST" }
