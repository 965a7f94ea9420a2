int LowerValue() {
    return 1;
}
