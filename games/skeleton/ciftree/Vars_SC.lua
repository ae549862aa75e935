VarTableInit:Create{ "VISITS_VT" }
