int LowerValue();

int UpperValue() {
    return LowerValue() + 1;
}
