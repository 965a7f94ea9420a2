int UpperValue();

int CallsUp() {
    return UpperValue();
}
