using System.Text;

// The results of several checks made in one script call, each under its own label ("label=value", one
// per line), so that the test asserts every check on its own and a failure names it.
public sealed class Checks
{
    readonly StringBuilder m_Text = new StringBuilder();

    public Checks Add(string label, object value)
    {
        m_Text.Append(label).Append('=').Append(value == null ? "null" : value.ToString()).Append('\n');
        return this;
    }

    public override string ToString() { return m_Text.ToString(); }
}
